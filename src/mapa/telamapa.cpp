/*
 * Keeps the state behind the map widget and turns changes to it into repaints. There are two maps,
 * the loaded one and another derived from it for the networks view; mapaDaVista picks between them
 * and noNaVista filters the nodes. The spatial index caches what is in view, so changes to content
 * or view must invalidate it, which also raises the version counters. Pending nudges and the
 * pending view save are dealt with before the map or the view is swapped. The animation tick works
 * out which region changes, records it with its instant and asks for just that repaint.
 */
#include "mapa/telamapa.h"

#include <QFontMetricsF>
#include <QJsonDocument>
#include <QPainter>
#include <QPixmap>
#include <QSettings>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "mapa/apoiotelamapa.h"
#include "mapa/desenhoenlace.h"
#include "mapa/estadorede.h"
#include "mapa/geometriamapa.h"
#include "mapa/hintmapa.h"
#include "mapa/minimapa.h"
#include "mapa/vistadasredes.h"

namespace zarn {

using namespace apoiomapa;

// ---------------------------------------------------------------- configurações

QJsonObject lerObjetoSalvo(const char* chave)
{
    const QString texto = QSettings().value(QLatin1String(chave)).toString();
    if (texto.isEmpty())
        return {};
    QJsonParseError erro{};
    // Malformed text and valid JSON that is not an object, such as [], both end as an empty
    // object, the same as a missing key, so callers need only one fallback.
    const QJsonDocument doc = QJsonDocument::fromJson(texto.toUtf8(), &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    return doc.object();
}

void gravarObjetoSalvo(const char* chave, const QJsonObject& obj)
{
    QSettings().setValue(QLatin1String(chave),
                         QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact)));
}

// ---------------------------------------------------------------- construção

TelaMapa::TelaMapa(QWidget* parent)
    : QWidget(parent)
    , m_tema(Tema::escuroPadrao())
    , m_indice([this](const No& no) { return noNaVista(no); },
               [](const Enlace& e) { return animacaoDoTipo(e.tipo) != Animacao::Nenhuma; })
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background before a paint, so the paint has to cover each pixel of
    // the area it is given.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_relogioAnimacao.start();
    m_timerAnimacao.setInterval(16);
    connect(&m_timerAnimacao, &QTimer::timeout, this, &TelaMapa::tickAnimacao);
    m_timerAnimacao.start();
    m_timerGravarSelecao.setSingleShot(true);
    m_timerGravarSelecao.setInterval(700);
    connect(&m_timerGravarSelecao, &QTimer::timeout, this, &TelaMapa::gravarSelecaoAgendada);
    m_timerVista.setSingleShot(true);
    m_timerVista.setInterval(350);
    connect(&m_timerVista, &QTimer::timeout, this, &TelaMapa::gravarVistaAgendada);
    // A roda parou por um instante: o quadro volta nítido.
    m_timerRoda.setSingleShot(true);
    m_timerRoda.setInterval(150);
    connect(&m_timerRoda, &QTimer::timeout, this, &TelaMapa::encerrarRoda);
    m_hint = new HintMapa(this);
    m_minimapa = new Minimapa(this);
    m_minimapa->definirTema(m_tema);
    m_minimapa->reposicionar();
}

TelaMapa::~TelaMapa()
{
    // Um empurrão de teclado ainda não informado não pode se perder no fechamento.
    descarregarEmpurroPendente();
    // The timer dies with the widget and could not fire any more, so the save it was waiting for
    // is made directly.
    if (m_timerVista.isActive())
        m_timerVista.stop();
    gravarVistaAgendada();
}

// ---------------------------------------------------------------- vista e pertença

const Mapa& TelaMapa::mapaDaVista() const
{
    return m_redeAtual == VISTA_REDES ? m_raiz : m_mapa;
}

Mapa& TelaMapa::mapaDaVistaMut()
{
    return m_redeAtual == VISTA_REDES ? m_raiz : m_mapa;
}

bool TelaMapa::noNaVista(const No& no) const
{
    if (m_redeAtual == VISTA_REDES)
        return true;
    // A negative view that got past the test above stands for the nodes without a network, stored
    // with rede 0; view 3 takes only nodes with rede 3.
    if (m_redeAtual < 0)
        return no.rede == 0;
    return no.rede == m_redeAtual;
}

bool TelaMapa::enlaceNaVista(const Enlace& enlace, const No** a, const No** b) const
{
    // Both ends must exist and be in view, so a link that crosses into another network is left out
    // of a single network's view. The outputs are written only on success and point into the map's
    // own node list, so they must not be kept across a change of map.
    const Mapa& m = mapaDaVista();
    const No* na = m.no(enlace.origem);
    const No* nb = m.no(enlace.destino);
    if (!na || !nb || !noNaVista(*na) || !noNaVista(*nb))
        return false;
    if (a)
        *a = na;
    if (b)
        *b = nb;
    return true;
}

TransformacaoVista TelaMapa::transformacao() const
{
    return TransformacaoVista(m_escala, m_deslocamento);
}

void TelaMapa::aplicarTransformacao(const TransformacaoVista& t)
{
    // Only the two fields change here: the repaint is left to the caller.
    m_escala = t.escala();
    m_deslocamento = t.deslocamento();
}

QPointF TelaMapa::paraMundo(const QPointF& ponto) const
{
    return transformacao().paraMundo(ponto);
}

QRectF TelaMapa::retanguloVisivel() const
{
    return transformacao().visivel(size());
}

void TelaMapa::invalidarMembros()
{
    // For changes in which nodes or links belong to the view, or in what counts as animated. It
    // goes further than invalidarGrade, which leaves the gesture positions and the animated list
    // as they are.
    m_indice.invalidarMembros();
    // As posições guardadas nos gestos eram dos membros de antes.
    m_moveis.validos = false;
    m_animadosValidos = false;
    ++m_versaoNos;
    ++m_versaoCamadas;
}

void TelaMapa::invalidarGrade()
{
    // Enough when a node only changes its size or look, because the view still has the same
    // members.
    m_indice.invalidarGrade();
    ++m_versaoNos;
    ++m_versaoCamadas;
}

const MembrosDaVista& TelaMapa::membros() const
{
    return m_indice.membros(mapaDaVista());
}

const MembrosDaVista& TelaMapa::grade() const
{
    return m_indice.grade(mapaDaVista());
}

void TelaMapa::candidatos(const QRectF& r, std::vector<int>& nos, std::vector<int>& enlaces) const
{
    m_indice.candidatos(mapaDaVista(), r, nos, enlaces);
}

// ---------------------------------------------------------------- conteúdo

void TelaMapa::definirTema(const Tema& tema)
{
    m_tema = tema;
    ++m_versaoNos;
    ++m_versaoCamadas;
    m_hint->definirTema(tema);
    if (m_minimapa)
        m_minimapa->definirTema(tema);
    update();
}

void TelaMapa::definirMapa(const Mapa& mapa)
{
    // A cópia que recebeu os empurrões vai ser trocada: informe-os antes.
    descarregarEmpurroPendente();
    // The flag turns true further down; the old value is what separates the first load from a
    // refresh.
    const bool jaCarregado = m_mapaCarregado;
    m_mapa = mapa;
    // The networks view is derived from m_mapa, so it is rebuilt only after the new nodes have a
    // position and the map is indexed.
    posicionarNovos(m_mapa);
    m_mapa.indexar();
    reconstruirRaiz();
    invalidarMembros();

    // Measured against the keys of the previous load. On the first load the set is still empty and
    // each node looks new, but that case takes the other branch below and gives no warning.
    QStringList novas;
    for (const No& no : std::as_const(m_mapa.nos))
        if (!m_chavesConhecidas.contains(no.chave))
            novas << no.chave;

    // O arrasto de nós e a banda valiam para o mapa ou a vista de antes.
    if (m_gesto.eh(Gesto::ArrastandoNos) || m_gesto.eh(Gesto::SelecionandoArea))
        m_gesto.encerrar();

    const int antes = m_selecao.size();
    const Mapa& vista = mapaDaVista();
    // Backwards, so that removeAt shifts only entries already checked: taking index 1 out of three
    // leaves just index 0 to visit.
    for (int i = m_selecao.size() - 1; i >= 0; --i)
        if (!vista.no(m_selecao.at(i)))
            m_selecao.removeAt(i);
    if (m_selecao.size() != antes)
        emit selecaoMudou(m_selecao.size());

    if (!jaCarregado) {
        m_mapaCarregado = true;
        if (m_timerVista.isActive())
            m_timerVista.stop();
        gravarVistaAgendada();
        if (!restaurarVistaSalva(m_redeAtual))
            enquadrar();
        emit aviso(tr("%1 nó(s) e %2 enlace(s) carregados.")
                       .arg(m_mapa.nos.size())
                       .arg(m_mapa.enlaces.size()));
    } else if (!novas.isEmpty() && width() >= 2 && height() >= 2) {
        const QRectF visivel = retanguloVisivel();
        // One warning serves the whole batch: it carries the first name found, and a single new
        // node touching the visible area is enough to silence it.
        QString nome;
        bool algumVisivel = false;
        for (const QString& chave : std::as_const(novas)) {
            const No* no = m_mapa.no(chave);
            if (!no || (m_redeAtual != VISTA_REDES && !noNaVista(*no)))
                continue;
            if (caixaNo(*no).intersects(visivel))
                algumVisivel = true;
            if (nome.isEmpty() && !no->nome.isEmpty())
                nome = no->nome;
        }
        if (!nome.isEmpty() && !algumVisivel)
            emit aviso(tr("“%1” foi criado FORA da área visível — use Reajustar para ver tudo.")
                           .arg(nome));
    }

    // Replaced and not added to, so a key that disappears in one load and returns in a later one
    // counts as new again.
    m_chavesConhecidas.clear();
    m_chavesConhecidas.reserve(m_mapa.nos.size());
    for (const No& no : std::as_const(m_mapa.nos))
        m_chavesConhecidas.insert(no.chave);
}

void TelaMapa::reconstruirRaiz()
{
    m_raiz = montarVistaDasRedes(m_mapa, tr("Sem rede"));
    atualizarCoresRaiz();
    // Only the networks view reads m_raiz; in the other views the index was built from m_mapa and
    // is still good.
    if (m_redeAtual == VISTA_REDES)
        invalidarMembros();
}

void TelaMapa::atualizarCoresRaiz()
{
    // Uma passada pelos dispositivos conta cada rede; depois cada nó de rede
    // só consulta a contagem dela ("Sem rede" responde pela rede 0).
    const QHash<int, ContagemEstados> porRede = contarEstadosPorRede(m_mapa, m_estados);
    // A network absent from the count gets a default ContagemEstados from value(), so it needs no
    // case of its own.
    for (No& n : m_raiz.nos)
        n.cor = corDaRedeNaRaiz(porRede.value(redeDosDispositivos(n.codigo)), m_mapa, n.codigo, m_tema);
}

void TelaMapa::definirPrefs(const PrefsMapa& prefs)
{
    m_prefs = prefs;
    update();
}

void TelaMapa::retomarAnimacao()
{
    // Starting a QTimer that is already running begins its interval again, so calls less than 16
    // ms apart would keep putting the tick off; hence the test.
    if (isVisible() && !m_timerAnimacao.isActive())
        m_timerAnimacao.start();
}

void TelaMapa::aplicarEstado(const QHash<QString, Estado>& porNo, const QHash<int, Enlace>& porEnlace)
{
    // Uma leitura igual à anterior não muda nada na tela: refazer as camadas
    // a cada consulta de estado custaria um quadro inteiro à toa.
    bool trafegoMudou = false;
    for (Enlace& e : m_mapa.enlaces) {
        const auto it = porEnlace.constFind(e.codigo);
        // A link missing from the reading gets -1 in all three fields. Losing its data therefore
        // counts as a change once, from 5000 to -1, and the next reading without it compares equal
        // and is skipped.
        const bool tem = it != porEnlace.constEnd();
        const double entrada = tem ? it->entrada_bps : -1;
        const double saida = tem ? it->saida_bps : -1;
        const int idade = tem ? it->idade_seg : -1;
        if (e.entrada_bps == entrada && e.saida_bps == saida && e.idade_seg == idade)
            continue;
        e.entrada_bps = entrada;
        e.saida_bps = saida;
        e.idade_seg = idade;
        trafegoMudou = true;
        m_remendo.enlaces = true;
    }
    // During this call m_estados still holds the previous states, so the replacement has to come
    // after it. When it returns false, the old states stay and no repaint is asked for.
    if (!anotarEstadoNovo(porNo, trafegoMudou))
        return;
    m_estados = porNo;
    ++m_versaoNos;
    atualizarCoresRaiz();
    update();
}

int TelaMapa::enlacesAnimandoPorTrafego() const
{
    // Works on a copy with both switches forced on, so the count does not depend on whether they
    // are on now; the remaining preferences still apply.
    PrefsMapa p = m_prefs;
    p.animacao = true;
    p.por_dados = true;
    int n = 0;
    for (const Enlace& e : m_mapa.enlaces) {
        if (e.tipo != QLatin1String("CABO") && e.tipo != QLatin1String("CABO_100M")
            && e.tipo != QLatin1String("FIBRA"))
            continue;
        if (nivelAnimacaoEnlace(p, e).ligado)
            ++n;
    }
    return n;
}

bool TelaMapa::temEnlaceAnimavelNaVista() const
{
    return membros().temAnimavel;
}

void TelaMapa::tickAnimacao()
{
    // Nada a animar: o relógio para (acordar 60 vezes por segundo à toa custa
    // CPU) e volta na próxima pintura, que toda mudança de conteúdo, estado,
    // vista ou preferências pede.
    if (!m_prefs.animacao || !isVisible() || !membros().temAnimavel) {
        m_timerAnimacao.stop();
        return;
    }
    // O quadro anterior ainda não saiu (máquina ocupada, quadro caro): pedir
    // outro só empilharia trabalho.
    if (m_quadroAnimadoPedido)
        return;
    // Girando a roda, o quadro é o primeiro dela em escala: nada anda.
    if (m_gesto.eh(Gesto::Roda))
        return;
    // In this case the whole widget is repainted, and no instant or region is recorded for the
    // tick.
    if (pintaPeloGesto()) {
        m_quadroAnimadoPedido = true;
        update();
        return;
    }
    // O quadro sai no instante deste tique, mesmo que a pintura venha um
    // pouco depois: a região pedida é exatamente o que muda até ele.
    const double agora = relogioAnimacao();
    const QRegion regiao = regiaoAnimada(agora);
    // Leaves before the flag is raised: no repaint is requested here, and a raised flag would make
    // the following ticks return early, waiting for a frame nobody asked for.
    if (regiao.isEmpty())
        return;
    m_quadroAnimadoPedido = true;
    // These three belong together: the region is valid only for this instant and for the layers
    // whose key was current when it was computed.
    m_faseDoTique = agora;
    m_regiaoDoTique = regiao;
    m_chaveDoTique = m_camadas.chave;
    update(regiao);
}

double TelaMapa::relogioAnimacao() const
{
    // A fixed clock of zero or more replaces the real milliseconds, so a frame can be repeated
    // exactly; a negative value lets time run.
    return m_relogioFixo >= 0 ? m_relogioFixo : static_cast<double>(m_relogioAnimacao.elapsed());
}

void TelaMapa::aplicarPreviaNo(const No& c)
{
    // The node's colour is not copied in this branch, because atualizarCoresRaiz works it out
    // again from m_mapa and the states.
    if (c.ehRede) {
        if (No* n = m_raiz.no(c.chave)) {
            n->nome = c.nome;
            n->larg = c.larg;
            n->alt = c.alt;
            n->glifo = c.glifo;
        }
        // The network's record changes as well, since m_raiz is rebuilt from m_mapa and would
        // otherwise drop the preview at the next rebuild.
        for (Rede& r : m_mapa.redes)
            if (r.codigo == c.codigo) {
                r.nome = c.nome;
                r.cor = c.cor;
                r.larg = c.larg;
                r.alt = c.alt;
                r.glifo = c.glifo;
            }
        atualizarCoresRaiz();
        invalidarGrade();
        update();
        return;
    }
    No* n = m_mapa.no(c.chave);
    if (!n)
        return;
    // The position is not taken from c, so a preview does not move the node.
    n->nome = c.nome;
    n->cor = c.cor;
    n->forma = c.forma;
    n->larg = c.larg;
    n->alt = c.alt;
    n->imagem = c.imagem;
    n->imagem_pos = c.imagem_pos;
    n->imagem_escala = c.imagem_escala;
    n->so_imagem = c.so_imagem;
    n->exibir_nome = c.exibir_nome;
    invalidarGrade();
    update();
}

void TelaMapa::aplicarPreviaEnlace(const Enlace& c)
{
    // Network links are looked up in m_raiz and the others in m_mapa, so equal codes in the two
    // lists are not confused.
    Mapa& m = c.ehRede ? m_raiz : m_mapa;
    for (Enlace& e : m.enlaces)
        if (e.codigo == c.codigo) {
            e.tipo = c.tipo;
            e.cor = c.cor;
        }
    // The type decides whether the index counts a link as animated, so refreshing the grid alone
    // would not be enough.
    invalidarMembros();
    update();
}

void TelaMapa::definirVista(int codigo)
{
    // Nudges and the view save are settled while m_redeAtual still names the view being left.
    descarregarEmpurroPendente();
    if (m_timerVista.isActive())
        m_timerVista.stop();
    gravarVistaAgendada();
    // Translated before the comparison below, so asking for the default while the networks view is
    // open counts as the same view.
    if (codigo == VISTA_PADRAO)
        codigo = VISTA_REDES;
    // Without m_vistaDefinida, a first call whose code equals the initial m_redeAtual would return
    // here and never restore or frame the view.
    if (m_vistaDefinida && codigo == m_redeAtual) {
        m_hint->hide();
        m_hintEnlace = -1;
        update();
        return;
    }
    m_redeAtual = codigo;
    m_vistaDefinida = true;
    // The index filters through noNaVista, which reads m_redeAtual, so it is invalidated after
    // that field changes.
    invalidarMembros();
    // O arrasto de nós e a banda valiam para o mapa ou a vista de antes.
    if (m_gesto.eh(Gesto::ArrastandoNos) || m_gesto.eh(Gesto::SelecionandoArea))
        m_gesto.encerrar();
    m_selecao.clear();
    emit selecaoMudou(0);
    if (m_modo != Navegar)
        definirModoEdicao(Navegar, QString());
    m_hint->hide();
    m_hintEnlace = -1;
    if (m_timerVista.isActive())
        m_timerVista.stop();
    gravarVistaAgendada();
    if (!restaurarVistaSalva(m_redeAtual))
        enquadrar();
}

void TelaMapa::restaurarOuEnquadrar()
{
    if (m_timerVista.isActive())
        m_timerVista.stop();
    gravarVistaAgendada();
    if (!restaurarVistaSalva(m_redeAtual))
        enquadrar();
}

void TelaMapa::definirDireitos(bool criar, bool excluir, const QSet<int>& proprios, bool criarObjeto,
                               const QSet<int>& objetosProprios)
{
    m_podeCriar = criar;
    m_podeExcluir = excluir;
    m_proprios = proprios;
    m_podeCriarObjeto = criarObjeto;
    m_objetosProprios = objetosProprios;
}

// ---------------------------------------------------------------- pintura

QColor TelaMapa::corDoNo(const No& no) const
{
    if (no.ehObjeto)
        return no.cor.isValid() ? no.cor : QColor(0x47, 0x55, 0x69);
    const auto it = m_estados.constFind(no.chave);
    // An entry with an empty status counts as no state. Any other status but "online" beats the
    // device's own colour: a blue device that goes offline is drawn in enlaceOffline and turns
    // blue again once online.
    const bool temEstado = it != m_estados.constEnd() && !it->status.isEmpty();
    if (temEstado && it->status != QLatin1String("online"))
        return m_tema.enlaceOffline;
    if (no.cor.isValid())
        return no.cor;
    return temEstado ? m_tema.enlaceOnline : m_tema.semEstado;
}

QColor TelaMapa::corDoEnlace(const Enlace& enlace) const
{
    // When the ends have no say in the colour, the two node lookups are skipped and the statuses
    // passed are just fillers.
    if (!corVemDasPontas(enlace))
        return corDoEnlaceEntre(enlace, StatusPonta::SemStatus, StatusPonta::SemStatus);
    const Mapa& m = mapaDaVista();
    return corDoEnlaceEntre(enlace, statusDaPonta(m.no(enlace.origem)), statusDaPonta(m.no(enlace.destino)));
}

bool TelaMapa::corVemDasPontas(const Enlace& enlace) const
{
    return !enlace.cor.isValid() && enlace.tipo != QLatin1String("CABO") && enlace.tipo != QLatin1String("CABO_100M");
}

TelaMapa::StatusPonta TelaMapa::statusDaPonta(const No* no) const
{
    if (!no || no->ehObjeto)
        return StatusPonta::SemStatus;
    const auto it = m_estados.constFind(no->chave);
    if (it == m_estados.constEnd())
        return StatusPonta::SemStatus;
    // Stricter than corDoNo: a status that is neither of the two constants counts as none here,
    // not as offline.
    if (it->status == STATUS_OFFLINE)
        return StatusPonta::Offline;
    return it->status == STATUS_ONLINE ? StatusPonta::Online : StatusPonta::SemStatus;
}

QColor TelaMapa::corDoEnlaceEntre(const Enlace& enlace, StatusPonta a, StatusPonta b) const
{
    if (enlace.cor.isValid())
        return enlace.cor;
    if (!corVemDasPontas(enlace))
        return m_tema.enlaceCabo;
    // One offline end is enough for the offline colour, while the online one needs both; online on
    // one side and nothing on the other gives enlaceSemDado.
    if (a == StatusPonta::Offline || b == StatusPonta::Offline)
        return m_tema.enlaceOffline;
    if (a == StatusPonta::Online && b == StatusPonta::Online)
        return m_tema.enlaceOnline;
    return m_tema.enlaceSemDado;
}

QColor TelaMapa::corDeFundo() const
{
    return corDoFundo(m_prefs, m_tema);
}

QSvgRenderer* TelaMapa::icone(const QString& nome)
{
    if (nome.isEmpty())
        return nullptr;
    // The cache owns the renderers, so callers get a plain pointer and must not delete it. A name
    // found with a null value has already failed to load.
    const auto it = m_icones.constFind(nome);
    if (it != m_icones.constEnd())
        return it->get();
    auto r = std::make_shared<QSvgRenderer>(QStringLiteral(":/imagens/dispositivos/") + nome);
    if (!r->isValid()) {
        // Nome ruim: fica lembrado vazio para não tentar de novo.
        m_icones.insert(nome, nullptr);
        return nullptr;
    }
    m_icones.insert(nome, r);
    return r.get();
}

QPainterPath TelaMapa::caminhoForma(const No& no, const QRectF& r) const
{
    QPainterPath c;
    if (!no.ehObjeto) {
        c.addRoundedRect(r, 9, 9);
        return c;
    }
    if (no.forma == QLatin1String("CIRCULO")) {
        // The smaller side gives the diameter and the circle stays centred: in a 120 by 80 box it
        // is 80 wide, with 20 free on each side.
        const double d = std::min(r.width(), r.height());
        c.addEllipse(QRectF(r.center().x() - d / 2, r.center().y() - d / 2, d, d));
    } else if (no.forma == QLatin1String("OVAL")) {
        c.addEllipse(r);
    } else if (no.forma == QLatin1String("NUVEM")) {
        // Points are given as fractions of the box, so the cloud stretches with the node: (0.5,
        // 0.5) is the centre at whatever size.
        auto pt = [&r](double fx, double fy) {
            return QPointF(r.x() + fx * r.width(), r.y() + fy * r.height());
        };
        c.moveTo(pt(0.16, 0.90));
        c.cubicTo(pt(0.04, 0.90), pt(0.00, 0.74), pt(0.09, 0.63));
        c.cubicTo(pt(0.01, 0.42), pt(0.20, 0.30), pt(0.33, 0.42));
        c.cubicTo(pt(0.36, 0.16), pt(0.66, 0.16), pt(0.69, 0.41));
        c.cubicTo(pt(0.82, 0.30), pt(1.00, 0.43), pt(0.92, 0.62));
        c.cubicTo(pt(1.01, 0.74), pt(0.96, 0.90), pt(0.84, 0.90));
        c.cubicTo(pt(0.62, 0.90), pt(0.38, 0.90), pt(0.16, 0.90));
        c.closeSubpath();
    } else {
        // Catches each remaining or unknown shape of an object, so the path is never left empty by
        // an unexpected name.
        c.addRoundedRect(r, 10, 10);
    }
    return c;
}

QString TelaMapa::elidido(const QFont& fonte, const QString& texto, double largura) const
{
    if (texto.isEmpty())
        return texto;
    // Elidir é caro e o quadro repete os mesmos textos: guarda o resultado.
    const ChaveElisao chave{texto, fonte.pixelSize(), fonte.weight(),
                            static_cast<int>(std::floor(largura * 4))};
    // The width enters the key in quarters of a pixel, rounded down: 100.10 and 100.20 both become
    // 400 and share the text elided for whichever came first.
    const auto it = m_cacheElisao.constFind(chave);
    if (it != m_cacheElisao.constEnd())
        return *it;
    // Each new width makes new entries, so the cache is dropped whole past this size instead of
    // growing without end.
    if (m_cacheElisao.size() > 20000)
        m_cacheElisao.clear();
    const QString r = QFontMetricsF(fonte).elidedText(texto, Qt::ElideRight, largura);
    m_cacheElisao.insert(chave, r);
    return r;
}

quint64 TelaMapa::chaveDoNo(const No& no) const
{
    const auto it = m_estados.constFind(no.chave);
    const QString metricas = it == m_estados.constEnd() ? QString() : textoMetricas(&*it);
    // Each call feeds the previous hash in as the seed of the next, so all the fields count. A new
    // field that affects how a node is drawn has to be added here, or nodes differing only in it
    // would share a key.
    size_t h = qHashMulti(m_chaveFonte, no.x, no.y, no.larg, no.alt, no.nome, no.tipo, no.endereco, no.forma);
    h = qHashMulti(h, no.imagem, no.imagem_pos, no.imagem_escala, no.so_imagem, no.exibir_nome, no.ehRede,
                   no.ehObjeto, no.glifo);
    // The colour already resolved from the state and the formatted metrics go in, not the raw
    // reading, so a change that shows in neither leaves the key as it was.
    return qHashMulti(h, corDoNo(no).rgba(), no.cor.rgba(), m_tema.semEstado.rgba(), metricas);
}

// ---------------------------------------------------------------- tamanho e visibilidade

void TelaMapa::resizeEvent(QResizeEvent* evento)
{
    const QSize novo = size();
    // A pending restore comes first, since there is no settled view yet to keep centred.
    if (m_restauracaoPendente) {
        tratarRestauracaoPendente();
    } else if (m_ultimoTamanho.width() >= 2 && m_ultimoTamanho.height() >= 2 && m_escala > 0
               && novo.width() >= 2 && novo.height() >= 2 && novo != m_ultimoTamanho) {
        // Half of the growth goes to each side, so what was in the middle stays there: from 800 to
        // 1000 wide, the offset moves 100 pixels.
        m_deslocamento += QPointF(novo.width() - m_ultimoTamanho.width(),
                                  novo.height() - m_ultimoTamanho.height())
                          / 2.0;
    }
    m_ultimoTamanho = novo;
    if (m_minimapa)
        m_minimapa->reposicionar();
    update();
    QWidget::resizeEvent(evento);
}

void TelaMapa::showEvent(QShowEvent* evento)
{
    QWidget::showEvent(evento);
    // A frame requested just before hiding may never have been painted; with the flag still up,
    // each tick would return early and the animation would stay frozen.
    m_quadroAnimadoPedido = false;
    retomarAnimacao();
    if (m_restauracaoPendente)
        tratarRestauracaoPendente();
}

void TelaMapa::hideEvent(QHideEvent* evento)
{
    // Escondida, a tela não anima: o tique só volta quando ela aparecer.
    m_timerAnimacao.stop();
    // Um arrasto no minimapa que não acabou (escondido no meio) não segue.
    m_passosNoMinimapa = 0;
    if (m_timerVista.isActive())
        m_timerVista.stop();
    gravarVistaAgendada();
    QWidget::hideEvent(evento);
}

// ---------------------------------------------------------------- estado agregado das redes

QString TelaMapa::statusAgregadoDaRede(int rede, int* quantidade) const
{
    // Counts over the loaded map and not the map in view, so the answer is the same whichever view
    // is open.
    const StatusAgregado r = agregarStatusDaRede(m_mapa, m_estados, rede);
    if (quantidade)
        *quantidade = r.dispositivos;
    return r.status;
}

}
