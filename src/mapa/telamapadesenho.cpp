// O desenho de um item só do mapa: a grade, o limite, um enlace (parte fixa,
// parte animada e rótulo) e um nó com o cartão. Quem chama decide onde e quando.
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "mapa/apoiotelamapa.h"
#include "mapa/desenhoenlace.h"
#include "mapa/formasrede.h"
#include "mapa/geometriamapa.h"
#include "mapa/riscosrepetidos.h"
#include "mapa/telamapa.h"
#include "nucleo/auxiliares.h"

namespace zarn {

using namespace apoiomapa;

namespace {

// Tamanho de fonte em pixels: nunca abaixo de 7.
int tamanhoPixel(double v)
{
    if (!(v >= 8))
        return 7;
    return static_cast<int>(std::lround(v));
}

QFont fonteCom(const QFont& base, double pixel, int peso)
{
    QFont f(base);
    f.setPixelSize(tamanhoPixel(pixel));
    f.setWeight(static_cast<QFont::Weight>(peso));
    return f;
}

// A fonte dos dois textos do rótulo de tráfego de um enlace.
QFont fonteDoRotulo(const QFont& base)
{
    return fonteCom(base, 11, 600);
}

}

namespace {

// Além de 'onde', o que o traço e o antialiasing de uma borda alcançam (em
// pixels da tela): o que sai certo dentro de 'onde' é o mesmo de riscar tudo.
constexpr double FOLGA_DO_RECORTE = 4;
// Fileiras do dispositivo por faixa em emFaixas: umas dezenas de trechos por
// lote ficam abaixo do que o Qt reparte entre threads. Uma forma cheia tem até
// uns cinco trechos por fileira (as bordas com antialiasing e o miolo); uma
// linha vertical fina, até três.
constexpr int FILEIRAS_POR_FAIXA = 16;
constexpr int FILEIRAS_POR_FAIXA_FINA = 30;

// Uma forma alta (a linha vertical da grade, o corpo de um cartão ou de um
// rótulo) vira alguns trechos por fileira, e o Qt reparte cada lote grande de
// trechos entre threads: acordá-las custa mais que pintar. Em faixas de poucas
// fileiras (cortes inteiros no dispositivo, que juntos cobrem tudo) cada lote
// fica pequeno e os pixels saem os mesmos.
// Com 'onde' (nas coordenadas do pintor), só as fileiras que a forma, com o
// antialiasing, pode tocar.
// O desenho pode receber a faixa (pixels do dispositivo) a que o recorte o
// limita, ou um retângulo nulo quando não há faixa ou o recorte é outro.
template<typename Desenho>
void emFaixas(QPainter& p, const Desenho& desenho, const QRectF& onde = QRectF(),
              int fileiras = FILEIRAS_POR_FAIXA)
{
    auto chamar = [&desenho](const QRect& faixa) {
        if constexpr (std::is_invocable_v<const Desenho&, const QRect&>)
            desenho(faixa);
        else
            desenho();
    };
    const QPaintDevice* dispositivo = p.device();
    const QTransform mundo = p.worldTransform();
    if (!dispositivo || dispositivo->devicePixelRatio() != 1 || mundo.isRotating()
        || dispositivo->height() <= fileiras) {
        chamar(QRect());
        return;
    }
    const bool semRecorte = !p.hasClipping();
    int y0 = 0;
    int y1 = dispositivo->height();
    if (!onde.isNull()) {
        // Duas fileiras de folga: o antialiasing de uma borda passa de meia.
        constexpr int FOLGA = 2;
        const QRectF r = mundo.mapRect(onde);
        y0 = std::max(y0, static_cast<int>(std::floor(r.top())) - FOLGA);
        y1 = std::min(y1, static_cast<int>(std::ceil(r.bottom())) + FOLGA);
    }
    for (int y = y0; y < y1; y += fileiras) {
        p.save();
        p.resetTransform();
        const QRect faixa(0, y, dispositivo->width(), fileiras);
        p.setClipRect(faixa, Qt::IntersectClip);
        p.setWorldTransform(mundo);
        chamar(semRecorte ? faixa : QRect());
        p.restore();
    }
}

}

void TelaMapa::desenharGrade(QPainter& p, const QRectF& onde)
{
    if (m_escala < 0.45)
        return;
    const double folga = FOLGA_DO_RECORTE / m_escala;
    const QRectF area = extensaoDoMapa().intersected(onde.adjusted(-folga, -folga, folga, folga));
    if (area.width() <= 0 || area.height() <= 0)
        return;
    p.setPen(QPen(m_tema.grade, 1 / m_escala, Qt::SolidLine));
    // Linhas iguais a cada 50 unidades: as que caem na mesma fase saem
    // copiadas da primeira (RiscosRepetidos).
    emFaixas(
        p,
        [&](const QRect& faixa) {
            RiscosRepetidos verticais(p, true, faixa);
            for (double x = std::ceil(area.left() / 50) * 50; x <= area.right(); x += 50)
                verticais.riscar(QPointF(x, area.top()), QPointF(x, area.bottom()));
        },
        QRectF(), FILEIRAS_POR_FAIXA_FINA);
    RiscosRepetidos horizontais(p, false);
    for (double y = std::ceil(area.top() / 50) * 50; y <= area.bottom(); y += 50)
        horizontais.riscar(QPointF(area.left(), y), QPointF(area.right(), y));
}

void TelaMapa::desenharLimiteDoMapa(QPainter& p, const QRectF& onde)
{
    p.save();
    const QRectF e = extensaoDoMapa();
    // 'onde' pode passar da tela (a margem das camadas do pan).
    const QRectF v = retanguloVisivel().united(onde);
    const double folga = FOLGA_DO_RECORTE / m_escala;
    // O véu fora do mapa só até a folga de 'onde': dentro dele a região é a
    // mesma, e o que o corte deixa a mais fica fora.
    const QRectF fora = QRectF(QPointF(std::min(e.left(), v.left()) - 20, std::min(e.top(), v.top()) - 20),
                               QPointF(std::max(e.right(), v.right()) + 20, std::max(e.bottom(), v.bottom()) + 20))
                            .intersected(onde.adjusted(-folga, -folga, folga, folga));
    if (!fora.isEmpty()) {
        QPainterPath regiao;
        regiao.setFillRule(Qt::OddEvenFill);
        regiao.addRect(fora);
        regiao.addRect(e);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(100, 116, 139, 41));
        p.drawPath(regiao);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(100, 116, 139, 140), 2 / m_escala));
        p.drawRect(e);
    }
    p.restore();
}

void TelaMapa::desenharEnlace(QPainter& p, const Enlace& enlace)
{
    const No* a = nullptr;
    const No* b = nullptr;
    if (!enlaceNaVista(enlace, &a, &b))
        return;
    desenharEnlace(p, enlace, *a, *b);
}

void TelaMapa::desenharEnlace(QPainter& p, const Enlace& enlace, const No& na, const No& nb)
{
    desenharEnlaceFixo(p, enlace, na, nb);
    desenharEnlaceAnimado(p, enlace, na, nb, nullptr);
    if (enlace.monitorar)
        desenharRotuloEnlace(p, enlace, (centroNo(na) + centroNo(nb)) / 2);
}

// O que não depende do relógio: a linha, os pratos e, parado, as ondas e luzes.
void TelaMapa::desenharEnlaceFixo(QPainter& p, const Enlace& enlace, const No& na, const No& nb, const QColor* cor)
{
    const QPointF a = centroNo(na);
    const QPointF b = centroNo(nb);
    const QColor c = cor ? *cor : corDoEnlace(enlace);
    const NivelAnim nivel = nivelAnimacaoEnlace(m_prefs, enlace);
    const bool mon = enlace.monitorar;
    const QString& tipo = enlace.tipo;
    p.save();
    p.setBrush(Qt::NoBrush);
    auto linha = [&](const QColor& cor, double w, const QList<qreal>& tracos) {
        QPen caneta(cor, w, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
        if (!tracos.isEmpty())
            caneta.setDashPattern(tracos);
        p.setPen(caneta);
        p.drawLine(a, b);
    };
    if (tipo == QLatin1String("PTP")) {
        linha(c, mon ? 3 : 2, {9, 7});
        const GeoPtp geo = geometriaPtp(na, nb);
        if (geo.valida) {
            desenharPratosPtp(p, geo, c);
            if (!nivel.ligado)
                desenharOndasEstaticasPtp(p, geo, c);
        }
    } else if (tipo == QLatin1String("CABO") || tipo == QLatin1String("CABO_100M")) {
        const bool cem = tipo == QLatin1String("CABO_100M");
        const double w = cem ? (mon ? 2.6 : 2.0) : (mon ? 5.0 : 4.2);
        const TracoReto tracos[2] = {{w + 1.8, QColor(148, 163, 184, 166)}, {w, c}};
        desenharTracosRetos(p, a, b, tracos, 2);
    } else if (tipo == QLatin1String("FIBRA")) {
        // O brilho (desenharTracoBrilhante) e a linha branca por cima.
        TracoReto tracos[5];
        int n = tracosBrilhantes(c, mon ? 3.5 : 3.0, 12, 1.0, tracos);
        tracos[n++] = {mon ? 1.4 : 1.2, QColor(255, 255, 255, 235)};
        desenharTracosRetos(p, a, b, tracos, n);
        if (!nivel.ligado)
            desenharLuzesFibra(p, a, b);
    } else if (tipo == QLatin1String("VPN")) {
        linha(c, mon ? 3.5 : 2.5, {11, 7});
    } else if (tipo == QLatin1String("WIFI")) {
        linha(c, mon ? 3.5 : 2.5, {2, 7});
    } else if (tipo == QLatin1String("PTMP")) {
        linha(c, mon ? 3.5 : 2.5, {14, 6, 3, 6});
    } else if (tipo == QLatin1String("TRUNK")) {
        const QPointF d = b - a;
        const double n = std::max(std::hypot(d.x(), d.y()), 1.0);
        const QPointF v = QPointF(-d.y(), d.x()) / n * 2.4;
        const TracoReto traco{mon ? 3.5 : 2.5, c};
        desenharTracosRetos(p, a + v, b + v, &traco, 1);
        desenharTracosRetos(p, a - v, b - v, &traco, 1);
    } else {
        const TracoReto traco{mon ? 3.5 : 2.5, c};
        desenharTracosRetos(p, a, b, &traco, 1);
    }
    p.restore();
}

TelaMapa::Animacao TelaMapa::animacaoDoTipo(const QString& tipo)
{
    if (tipo == QLatin1String("PTP"))
        return Animacao::Ondas;
    if (tipo == QLatin1String("CABO"))
        return Animacao::Corrente;
    if (tipo == QLatin1String("CABO_100M"))
        return Animacao::Corrente100;
    if (tipo == QLatin1String("FIBRA"))
        return Animacao::Pulsos;
    return Animacao::Nenhuma;
}

double TelaMapa::larguraDaCorrente(Animacao animacao, bool monitorar)
{
    if (animacao == Animacao::Corrente100)
        return monitorar ? 2.6 : 2.0;
    return monitorar ? 5.0 : 4.2;
}

// O que anda com o relógio: ondas do rádio, corrente do cabo, pulsos da fibra.
void TelaMapa::desenharEnlaceAnimado(QPainter& p, const Enlace& enlace, const No& na, const No& nb,
                                     const Cobertura* cobertura, const QColor* corPronta)
{
    desenharEnlaceAnimado(p, enlace, na, nb, cobertura, corPronta, animacaoDoTipo(enlace.tipo));
}

// Com o tipo já conhecido: as camadas o guardam, e o quadro não compara textos.
void TelaMapa::desenharEnlaceAnimado(QPainter& p, const Enlace& enlace, const No& na, const No& nb,
                                     const Cobertura* cobertura, const QColor* corPronta, Animacao animacao)
{
    if (animacao == Animacao::Nenhuma)
        return;
    const NivelAnim nivel = nivelAnimacaoEnlace(m_prefs, enlace);
    if (!nivel.ligado)
        return;
    const bool ptp = animacao == Animacao::Ondas;
    const bool cabo = animacao == Animacao::Corrente || animacao == Animacao::Corrente100;
    const QPointF a = centroNo(na);
    const QPointF b = centroNo(nb);
    // A corrente do cabo tem cores próprias; nos outros, a cor vem pronta das
    // camadas quando dá (evita as buscas de estado a cada quadro).
    const QColor c = cabo ? QColor() : corPronta ? *corPronta : corDoEnlace(enlace);
    const double t = m_faseDoQuadro >= 0 ? m_faseDoQuadro : relogioAnimacao();
    const bool mon = enlace.monitorar;
    // Sem save aqui: cada decoração guarda e devolve o pintor só quando o
    // usa (afastado, quase nunca), e o save de cada enlace pesava no quadro.
    if (ptp) {
        const GeoPtp geo = geometriaPtp(na, nb);
        if (geo.valida)
            desenharOndasRadio(p, geo, c, nivel, t, cobertura);
    } else if (cabo) {
        desenharCorrenteCabo(p, a, b, c, larguraDaCorrente(animacao, mon), nivel, t, cobertura);
    } else {
        desenharPulsosFibra(p, a, b, c, nivel, t, cobertura);
    }
}

void TelaMapa::textosRotulo(const Enlace& enlace, QString* t1, QString* t2) const
{
    // Um mapa tem um punhado de enlaces por nó; passado disto, recomeça.
    constexpr qsizetype TETO_TEXTOS_ROTULO = 200000;
    const auto it = m_textosRotulo.constFind(enlace.codigo);
    if (it != m_textosRotulo.constEnd() && it->entrada == enlace.entrada_bps && it->saida == enlace.saida_bps) {
        *t1 = it->t1;
        *t2 = it->t2;
        return;
    }
    if (enlace.entrada_bps >= 0 || enlace.saida_bps >= 0) {
        *t1 = QStringLiteral("RX ↓ %1").arg(humanoBps(std::max(enlace.entrada_bps, 0.0)));
        *t2 = QStringLiteral("TX ↑ %1").arg(humanoBps(std::max(enlace.saida_bps, 0.0)));
    } else {
        *t1 = tr("aguardando");
        *t2 = tr("consumo…");
    }
    if (m_textosRotulo.size() > TETO_TEXTOS_ROTULO)
        m_textosRotulo.clear();
    m_textosRotulo.insert(enlace.codigo, {enlace.entrada_bps, enlace.saida_bps, *t1, *t2});
}

QRectF TelaMapa::caixaRotuloEnlace(const QFont& base, const Enlace& enlace, const QPointF& meio,
                                   quint64* textos) const
{
    QString t1;
    QString t2;
    textosRotulo(enlace, &t1, &t2);
    if (textos)
        *textos = qHashMulti(0, t1, t2);
    const double w = larguraRotulo(fonteDoRotulo(base), t1, t2);
    return QRectF(meio.x() - w / 2, meio.y() - 17, w, 34);
}

QRectF TelaMapa::envoltorioDoRotulo(const QFont& base, const QRectF& caixa) const
{
    // Quatro algarismos, a casa decimal e o prefixo mais largo: mais que
    // qualquer texto de humanoBps abaixo de mil terabits.
    static const QString MAIOR_RX = QStringLiteral("RX ↓ 0000.0 Mbps");
    static const QString MAIOR_TX = QStringLiteral("TX ↑ 0000.0 Mbps");
    const double w = std::max(caixa.width(), larguraRotulo(fonteDoRotulo(base), MAIOR_RX, MAIOR_TX));
    const double meio = caixa.center().x();
    return QRectF(meio - w / 2, caixa.y(), w, caixa.height());
}

// Medir o texto custa a modelagem dele inteira; os mesmos rótulos voltam a
// cada quadro, então a largura fica guardada.
double TelaMapa::larguraRotulo(const QFont& fonte, const QString& t1, const QString& t2) const
{
    const quint64 chave = qHashMulti(0, m_chaveFonteRotulo.de(fonte), t1, t2);
    const auto it = m_largurasRotulo.constFind(chave);
    if (it != m_largurasRotulo.constEnd())
        return *it;
    if (m_largurasRotulo.size() > 20000)
        m_largurasRotulo.clear();
    const QFontMetricsF fm(fonte);
    const double w = std::max(fm.horizontalAdvance(t1), fm.horizontalAdvance(t2)) + 16;
    m_largurasRotulo.insert(chave, w);
    return w;
}

void TelaMapa::desenharRotuloEnlace(QPainter& p, const Enlace& enlace, const QPointF& meio)
{
    QString t1;
    QString t2;
    textosRotulo(enlace, &t1, &t2);
    const QFont f = fonteDoRotulo(p.font());
    const double w = larguraRotulo(f, t1, t2);
    const QRectF caixa(meio.x() - w / 2, meio.y() - 17, w, 34);
    auto fundo = [&](QPainter& q) {
        q.save();
        q.setPen(Qt::NoPen);
        q.setBrush(QColor(15, 23, 42, 217));
        emFaixas(q, [&] { q.drawRoundedRect(caixa, 7, 7); }, caixa);
        q.restore();
    };
    auto escrita = [&](QPainter& q) {
        q.save();
        q.setFont(f);
        q.setPen(QColor(226, 232, 240));
        m_textosProntos.desenhar(q, QRectF(caixa.x(), meio.y() - 15, w, 16), Qt::AlignCenter, t1);
        m_textosProntos.desenhar(q, QRectF(caixa.x(), meio.y() - 1, w, 16), Qt::AlignCenter, t2);
        q.restore();
    };
    desenharRotuloPronto(p, enlace.codigo, caixa, qHashMulti(m_chaveFonte, t1, t2, meio.x(), meio.y()), fundo,
                         escrita);
}

void TelaMapa::desenharNo(QPainter& p, const No& no)
{
    const QRectF r = caixaNo(no);
    QSvgRenderer* ren = no.imagem.isEmpty() ? nullptr : icone(no.imagem);
    p.save();
    const QFont base = p.font();
    if (no.ehRede) {
        p.setPen(Qt::NoPen);
        p.setBrush(no.cor.isValid() ? no.cor : m_tema.semEstado);
        p.drawPath(caminhoRede(r));
        const bool glifo = no.glifo != QLatin1String("NENHUM");
        if (glifo)
            pintarGlifo(p, r.x() + r.width() / 2, r.y() + 0.4 * r.height(), 0.26 * r.height(), no.glifo);
        const QFont f = fonteCom(base, 13, 600);
        p.setFont(f);
        p.setPen(Qt::white);
        // Cortado na largura do hexágono à altura do corpo das letras (não na da
        // caixa), com 4 de folga de cada lado: letra branca fora dele some no tema claro.
        const double meio = glifo ? r.y() + 0.78 * r.height() : r.center().y();
        const double meioCorpo = 0.3 * f.pixelSize();
        const QString nome = elidido(f, no.nome, larguraRedeNaFaixa(r, meio - meioCorpo, meio + meioCorpo) - 8);
        if (glifo)
            m_textosProntos.desenhar(p, QRectF(r.x(), r.y() + 0.78 * r.height() - 9, r.width(), 18), Qt::AlignCenter, nome);
        else
            m_textosProntos.desenhar(p, r, Qt::AlignCenter, nome);
        p.restore();
        return;
    }
    if (ren && no.so_imagem) {
        desenharNoSoImagem(p, no, ren);
        p.restore();
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(corDoNo(no));
    const QPainterPath forma = caminhoForma(no, r);
    // O corpo começa a imagem pronta do cartão: igual ao de outro cartão da
    // mesma cor, tamanho e fase, sai copiado dele.
    m_formasRepetidas.pintar(p, forma, [&] { emFaixas(p, [&] { p.drawPath(forma); }, forma.controlPointRect()); });
    if (no.ehObjeto) {
        const QString rotulo = no.exibir_nome ? no.nome : QString();
        if (ren) {
            const double s = 0.55 * std::min(r.width(), r.height());
            ren->render(&p, QRectF(r.x() + (r.width() - s) / 2, r.y() + 0.16 * r.height(), s, s));
            if (!rotulo.isEmpty()) {
                const QFont f = fonteCom(base, 12, 600);
                p.setFont(f);
                p.setPen(Qt::white);
                m_textosProntos.desenhar(p, QRectF(r.x(), r.y() + 0.84 * r.height() - 9, r.width(), 18), Qt::AlignCenter,
                           elidido(f, rotulo, r.width() - 8));
            }
        } else if (!rotulo.isEmpty()) {
            const QFont f = fonteCom(base, 13, 600);
            p.setFont(f);
            p.setPen(Qt::white);
            m_textosProntos.desenhar(p, r, Qt::AlignCenter, elidido(f, rotulo, r.width() - 8));
        }
        p.restore();
        return;
    }
    const double k = r.height() / 54;
    const double e = prender(no.imagem_escala / 100.0, 0.2, 2.0);
    const QString pos = no.imagem_pos.isEmpty() ? QStringLiteral("ESQ") : no.imagem_pos;
    if (ren && (pos == QLatin1String("ESQ") || pos == QLatin1String("DIR"))) {
        const double s = std::max((r.height() - 12 * k) * e, 10.0);
        const bool esq = pos == QLatin1String("ESQ");
        const double x = esq ? r.x() + 8 * k : r.x() + r.width() - s - 8 * k;
        const double y = r.y() + (r.height() - s) / 2;
        ren->render(&p, QRectF(x, y, s, s));
        if (esq)
            desenharTextosCartao(p, no, k, x + s + 8, r.x() + r.width() - 10);
        else
            desenharTextosCartao(p, no, k, r.x() + 12, x - 8);
    } else if (ren && (pos == QLatin1String("CIMA") || pos == QLatin1String("BAIXO"))) {
        const double s = std::min(r.height() - 16 * k,
                                  std::max(std::min(0.95 * r.width(), 0.6 * r.height()) * e, 10.0));
        const double x = r.x() + (r.width() - s) / 2;
        const bool cima = pos == QLatin1String("CIMA");
        const double y = cima ? r.y() + 5 * k : r.y() + r.height() - s - 5 * k;
        ren->render(&p, QRectF(x, y, s, s));
        desenharTextosCartaoV(p, no, k, r.x(), r.width(), cima ? y + s + 6 * k : r.y() + 4 * k,
                              r.height() - s - 10 * k);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 217));
        const QPointF centro(r.x() + r.width() - 14, r.y() + 14);
        emFaixas(p, [&] { p.drawEllipse(centro, 5, 5); }, QRectF(centro - QPointF(5, 5), QSizeF(10, 10)));
        desenharTextosCartao(p, no, k, r.x() + 12, r.x() + r.width() - 10);
    }
    p.restore();
}

void TelaMapa::desenharNoSoImagem(QPainter& p, const No& no, QSvgRenderer* ren)
{
    const QRectF r = caixaNo(no);
    const double e = prender(no.imagem_escala / 100.0, 0.2, 2.0);
    const QString rotulo = (!no.ehObjeto || no.exibir_nome) ? no.nome : QString();
    const double reserva = rotulo.isEmpty() ? 0 : 18;
    const double h = r.height() - reserva;
    const double s = std::max(e * std::min(0.95 * h, 0.92 * r.width()), 12.0);
    const QRectF ic(r.x() + (r.width() - s) / 2, r.y() + std::max((h - s) / 2, 0.0), s, s);
    ren->render(&p, ic);
    if (!no.ehObjeto) {
        p.setPen(QPen(QColor(255, 255, 255, 230), 1.6));
        p.setBrush(corDoNo(no));
        // Com a borda: a caneta passa do raio.
        const QPointF centro(ic.x() + s - 3, ic.y() + 5);
        const QRectF bola(centro - QPointF(7, 7), QSizeF(14, 14));
        emFaixas(p, [&] { p.drawEllipse(centro, 5.5, 5.5); }, bola);
    }
    if (rotulo.isEmpty())
        return;
    const QFont f = fonteCom(p.font(), 12, 600);
    p.setFont(f);
    const QString texto = elidido(f, rotulo, r.width() - 12);
    const double t = QFontMetricsF(f).horizontalAdvance(texto);
    const QRectF caixa(r.x() + r.width() / 2 - t / 2 - 6, r.y() + r.height() - 18, t + 12, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(15, 23, 42, 184));
    p.drawRoundedRect(caixa, 8, 8);
    p.setPen(Qt::white);
    m_textosProntos.desenhar(p, caixa, Qt::AlignCenter, texto);
}

void TelaMapa::desenharTextosCartao(QPainter& p, const No& no, double k, double xEsquerda,
                                    double xDireita)
{
    const QRectF r = caixaNo(no);
    const double coluna = std::max(xDireita - xEsquerda, 10.0);
    const QFont base = p.font();
    const auto it = m_estados.constFind(no.chave);
    const Estado* est = it == m_estados.constEnd() ? nullptr : &*it;
    struct Linha {
        QString texto;
        double pixel;
        int peso;
        QColor cor;
        double y;
    };
    const Linha linhas[3] = {
        {no.nome, 13 * k, 600, Qt::white, 16 * k},
        {segundaLinha(no), 11 * k, 400, QColor(255, 255, 255, 235), 32 * k},
        {textoMetricas(est), 11 * k, 400, QColor(255, 255, 255, 235), 46 * k},
    };
    for (const Linha& l : linhas) {
        if (l.texto.isEmpty())
            continue;
        const QFont f = fonteCom(base, l.pixel, l.peso);
        p.setFont(f);
        p.setPen(l.cor);
        m_textosProntos.desenhar(p, QRectF(xEsquerda, r.y() + l.y - l.pixel, coluna, 2 * l.pixel),
                   Qt::AlignLeft | Qt::AlignVCenter, elidido(f, l.texto, coluna));
    }
}

void TelaMapa::desenharTextosCartaoV(QPainter& p, const No& no, double k, double x, double largura,
                                     double topo, double altura)
{
    const auto it = m_estados.constFind(no.chave);
    const Estado* est = it == m_estados.constEnd() ? nullptr : &*it;
    QStringList textos{no.nome, segundaLinha(no)};
    const QString metricas = textoMetricas(est);
    if (!metricas.isEmpty())
        textos << metricas;
    int n = static_cast<int>(std::floor(altura / (11 * k)));
    n = std::max(1, std::min(n, static_cast<int>(textos.size())));
    const double alturaLinha = altura / n;
    const double px = std::round(std::max(std::min(0.72 * alturaLinha, 13 * k), 7.0));
    const QFont base = p.font();
    for (int i = 0; i < n; ++i) {
        const QFont f = fonteCom(base, px, i == 0 ? 600 : 400);
        p.setFont(f);
        p.setPen(i == 0 ? QColor(Qt::white) : QColor(255, 255, 255, 235));
        m_textosProntos.desenhar(p, QRectF(x, topo + i * alturaLinha, largura, alturaLinha), Qt::AlignCenter,
                   elidido(f, textos.at(i), largura - 10));
    }
}

}
