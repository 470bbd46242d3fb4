// Seleção da tela do mapa e os arranjos dela (empurrar, alinhar, distribuir,
// grade), com o relato das posições novas.
#include <algorithm>
#include <cmath>

#include "mapa/apoiotelamapa.h"
#include "mapa/geometriamapa.h"
#include "mapa/telamapa.h"

namespace zarn {

using namespace apoiomapa;

bool TelaMapa::limparSelecao()
{
    if (m_selecao.isEmpty())
        return false;
    descarregarEmpurroPendente();
    m_selecao.clear();
    emit selecaoMudou(0);
    update();
    return true;
}

void TelaMapa::definirSelecao(const QStringList& chaves)
{
    descarregarEmpurroPendente();
    m_selecao = chaves;
    emit selecaoMudou(static_cast<int>(m_selecao.size()));
    update();
}

void TelaMapa::alternarSelecao(const QString& chave)
{
    descarregarEmpurroPendente();
    if (!m_selecao.removeOne(chave))
        m_selecao << chave;
    emit selecaoMudou(static_cast<int>(m_selecao.size()));
}

QStringList TelaMapa::selecionados() const
{
    QStringList r;
    const Mapa& m = mapaDaVista();
    for (const QString& chave : m_selecao) {
        const No* no = m.no(chave);
        if (no && noNaVista(*no))
            r << chave;
    }
    return r;
}

int TelaMapa::quantidadeNaVista() const
{
    return static_cast<int>(membros().nos.size());
}

void TelaMapa::selecionarTudo()
{
    QStringList chaves;
    const Mapa& m = mapaDaVista();
    for (int i : membros().nos)
        chaves << m.nos.at(i).chave;
    definirSelecao(chaves);
}

QStringList TelaMapa::nosNoRetangulo(const QRectF& r) const
{
    QStringList chaves;
    const Mapa& m = mapaDaVista();
    for (int i : membros().nos) {
        const QRectF inter = caixaNo(m.nos.at(i)).intersected(r);
        if (inter.width() > 0 && inter.height() > 0)
            chaves << m.nos.at(i).chave;
    }
    return chaves;
}

void TelaMapa::moverSelecao(double dx, double dy)
{
    const bool direito = m_redeAtual == VISTA_REDES ? podeEditarRedes : podeEditarMapa;
    if (!direito)
        return;
    const QStringList chaves = selecionados();
    if (chaves.isEmpty())
        return;
    Mapa& m = mapaDaVistaMut();
    double minX = LIMITE_MAPA, minY = LIMITE_MAPA, maxX = 0, maxY = 0;
    bool algum = false;
    for (const QString& c : chaves)
        if (const No* n = m.no(c)) {
            algum = true;
            minX = std::min(minX, n->x);
            minY = std::min(minY, n->y);
            maxX = std::max(maxX, n->x);
            maxY = std::max(maxY, n->y);
        }
    QPointF d;
    if (algum)
        d = QPointF(prender(dx, -minX, LIMITE_MAPA - maxX), prender(dy, -minY, LIMITE_MAPA - maxY));
    if (std::abs(d.x()) <= 1e-12 && std::abs(d.y()) <= 1e-12)
        return;
    // Guarda os nós empurrados: o relato vai com eles, não com a seleção da
    // hora em que o timer disparar.
    if (m_empurradosRede != m_redeAtual)
        m_empurrados.clear();
    m_empurradosRede = m_redeAtual;
    for (const QString& c : chaves)
        if (No* n = m.no(c)) {
            n->x = prenderMapa(n->x + d.x());
            n->y = prenderMapa(n->y + d.y());
            if (!m_empurrados.contains(c))
                m_empurrados << c;
        }
    invalidarGrade();
    update();
    m_timerGravarSelecao.start();
}

void TelaMapa::gravarSelecaoAgendada()
{
    QStringList chaves;
    chaves.swap(m_empurrados);
    if (m_empurradosRede == m_redeAtual)
        gravarPosicoes(chaves);
}

void TelaMapa::descarregarEmpurroPendente()
{
    if (!m_timerGravarSelecao.isActive())
        return;
    m_timerGravarSelecao.stop();
    gravarSelecaoAgendada();
}

void TelaMapa::gravarPosicoes(const QStringList& chaves)
{
    const Mapa& m = mapaDaVista();
    for (const QString& chave : chaves) {
        const No* no = m.no(chave);
        if (!no)
            continue;
        const No c = *no;
        if (!c.ehRede) {
            if (podeMover(c))
                emit noMovido(c.codigo, c.ehObjeto, arredondar(c.x), arredondar(c.y));
        } else if (podeEditarRedes && c.codigo > 0) {
            emit redeMovida(c.codigo, arredondar(c.x), arredondar(c.y));
        }
    }
}

void TelaMapa::alinharSelecao(const QString& como)
{
    const bool direito = m_redeAtual == VISTA_REDES ? podeEditarRedes : podeEditarMapa;
    const QStringList chaves = selecionados();
    if (!direito || chaves.size() < 2)
        return;
    Mapa& m = mapaDaVistaMut();
    QRectF r;
    bool algum = false;
    for (const QString& c : chaves)
        if (const No* n = m.no(c)) {
            r = algum ? r.united(caixaNo(*n)) : caixaNo(*n);
            algum = true;
        }
    for (const QString& c : chaves) {
        No* n = m.no(c);
        if (!n)
            continue;
        const double w = largNo(*n);
        const double h = altNo(*n);
        if (como == QLatin1String("esquerda"))
            n->x = r.left();
        else if (como == QLatin1String("direita"))
            n->x = r.right() - w;
        else if (como == QLatin1String("topo"))
            n->y = r.top();
        else if (como == QLatin1String("base"))
            n->y = r.bottom() - h;
        else if (como == QLatin1String("centro-x"))
            n->x = r.left() + r.width() / 2 - w / 2;
        else if (como == QLatin1String("centro-y"))
            n->y = r.top() + r.height() / 2 - h / 2;
        n->x = prenderMapa(arredondar(n->x));
        n->y = prenderMapa(arredondar(n->y));
    }
    invalidarGrade();
    update();
    gravarPosicoes(chaves);
}

void TelaMapa::distribuirSelecao(bool horizontal)
{
    const bool direito = m_redeAtual == VISTA_REDES ? podeEditarRedes : podeEditarMapa;
    QStringList chaves = selecionados();
    if (!direito || chaves.size() < 3)
        return;
    Mapa& m = mapaDaVistaMut();
    auto centro = [&](const QString& c) {
        const No* n = m.no(c);
        if (!n)
            return 0.0;
        return horizontal ? n->x + largNo(*n) / 2 : n->y + altNo(*n) / 2;
    };
    std::stable_sort(chaves.begin(), chaves.end(),
                     [&](const QString& a, const QString& b) { return centro(a) < centro(b); });
    const int n = static_cast<int>(chaves.size());
    const double a = centro(chaves.first());
    const double b = centro(chaves.last());
    const double passo = (b - a) / (n - 1);
    for (int i = 1; i < n - 1; ++i) {
        No* no = m.no(chaves.at(i));
        if (!no)
            continue;
        if (horizontal)
            no->x = prenderMapa(arredondar(a + i * passo - largNo(*no) / 2));
        else
            no->y = prenderMapa(arredondar(a + i * passo - altNo(*no) / 2));
    }
    invalidarGrade();
    update();
    gravarPosicoes(chaves);
}

void TelaMapa::organizarEmGrade()
{
    const bool direito = m_redeAtual == VISTA_REDES ? podeEditarRedes : podeEditarMapa;
    QStringList chaves = selecionados();
    if (!direito || chaves.size() < 2)
        return;
    Mapa& m = mapaDaVistaMut();
    const int n = static_cast<int>(chaves.size());
    double W = 0, H = 0;
    QRectF r;
    bool algum = false;
    for (const QString& c : chaves)
        if (const No* no = m.no(c)) {
            W = std::max(W, largNo(*no));
            H = std::max(H, altNo(*no));
            r = algum ? r.united(caixaNo(*no)) : caixaNo(*no);
            algum = true;
        }
    const double alturaLinha = std::max(arredondar(0.8 * H), 1);
    auto linhaDe = [&](const QString& c) -> double {
        const No* no = m.no(c);
        return no ? std::round((no->y + altNo(*no) / 2) / alturaLinha) : std::round(0.0);
    };
    auto centroX = [&](const QString& c) -> double {
        const No* no = m.no(c);
        return no ? no->x + largNo(*no) / 2 : 0.0;
    };
    std::stable_sort(chaves.begin(), chaves.end(), [&](const QString& a, const QString& b) {
        const double la = linhaDe(a);
        const double lb = linhaDe(b);
        if (!quaseIgual(la + 1, lb + 1))
            return la < lb;
        return centroX(a) < centroX(b);
    });
    const int colunas = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))));
    const int linhas = (n + colunas - 1) / colunas;
    const int usadas = std::min(colunas, n);
    const double passoX = arredondar(0.35 * W) + W;
    const double passoY = arredondar(0.5 * H) + H;
    double ox = std::min(r.left(), LIMITE_MAPA - ((usadas - 1) * passoX + W));
    double oy = std::min(r.top(), LIMITE_MAPA - ((linhas - 1) * passoY + H));
    if (ox <= 0)
        ox = 0;
    if (oy <= 0)
        oy = 0;
    for (int i = 0; i < n; ++i) {
        No* no = m.no(chaves.at(i));
        if (!no)
            continue;
        const int col = i % colunas;
        const int lin = i / colunas;
        no->x = prenderMapa(arredondar(ox + col * passoX + (W - largNo(*no)) / 2));
        no->y = prenderMapa(arredondar(oy + lin * passoY + (H - altNo(*no)) / 2));
    }
    invalidarGrade();
    update();
    gravarPosicoes(chaves);
}

}
