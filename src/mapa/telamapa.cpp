#include "mapa/telamapa.h"

#include <QFontMetricsF>
#include <QJsonDocument>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QSettings>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "mapa/apoiotelamapa.h"
#include "mapa/desenhoenlace.h"
#include "mapa/escritadireta.h"
#include "mapa/estadorede.h"
#include "mapa/formasrede.h"
#include "mapa/gradeniveis.h"
#include "mapa/geometriamapa.h"
#include "mapa/hintmapa.h"
#include "mapa/minimapa.h"
#include "mapa/vistadasredes.h"
#include "nucleo/auxiliares.h"

namespace zarn {

using namespace apoiomapa;

namespace {

// Teto do que as camadas fixas dos enlaces guardam (só os pixels com conteúdo;
// um nível de linhas finas ocupa bem menos que a tela inteira).
constexpr qint64 MEMORIA_CAMADAS = 24 * 1024 * 1024;

QColor comAlfa(const QColor& cor, int alfa)
{
    QColor c = cor;
    c.setAlpha(alfa);
    return c;
}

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

QString textoMetricas(const Estado* e)
{
    if (!e || e->status.isEmpty())
        return {};
    QStringList partes;
    if (e->latencia >= 0)
        partes << QStringLiteral("%1 ms").arg(QString::number(e->latencia, 'g', 6));
    if (e->cpu >= 0)
        partes << QStringLiteral("CPU %1%").arg(QString::number(e->cpu, 'g', 6));
    return partes.join(QStringLiteral("   "));
}

}

// ---------------------------------------------------------------- configurações

QJsonObject lerObjetoSalvo(const char* chave)
{
    const QString texto = QSettings().value(QLatin1String(chave)).toString();
    if (texto.isEmpty())
        return {};
    QJsonParseError erro{};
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
    if (m_redeAtual < 0)
        return no.rede == 0;
    return no.rede == m_redeAtual;
}

bool TelaMapa::enlaceNaVista(const Enlace& enlace, const No** a, const No** b) const
{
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
    m_indice.invalidarMembros();
    // As posições guardadas nos gestos eram dos membros de antes.
    m_moveis.validos = false;
    m_animadosValidos = false;
    ++m_versaoNos;
}

void TelaMapa::invalidarGrade()
{
    m_indice.invalidarGrade();
    ++m_versaoNos;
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
    m_hint->definirTema(tema);
    if (m_minimapa)
        m_minimapa->definirTema(tema);
    update();
}

void TelaMapa::definirMapa(const Mapa& mapa)
{
    // A cópia que recebeu os empurrões vai ser trocada: informe-os antes.
    descarregarEmpurroPendente();
    const bool jaCarregado = m_mapaCarregado;
    m_mapa = mapa;
    posicionarNovos(m_mapa);
    m_mapa.indexar();
    reconstruirRaiz();
    invalidarMembros();

    QStringList novas;
    for (const No& no : std::as_const(m_mapa.nos))
        if (!m_chavesConhecidas.contains(no.chave))
            novas << no.chave;

    // O arrasto de nós e a banda valiam para o mapa ou a vista de antes.
    if (m_gesto.eh(Gesto::ArrastandoNos) || m_gesto.eh(Gesto::SelecionandoArea))
        m_gesto.encerrar();

    const int antes = m_selecao.size();
    const Mapa& vista = mapaDaVista();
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

    m_chavesConhecidas.clear();
    m_chavesConhecidas.reserve(m_mapa.nos.size());
    for (const No& no : std::as_const(m_mapa.nos))
        m_chavesConhecidas.insert(no.chave);
}

void TelaMapa::reconstruirRaiz()
{
    m_raiz = montarVistaDasRedes(m_mapa, tr("Sem rede"));
    atualizarCoresRaiz();
    if (m_redeAtual == VISTA_REDES)
        invalidarMembros();
}

void TelaMapa::atualizarCoresRaiz()
{
    // Uma passada pelos dispositivos conta cada rede; depois cada nó de rede
    // só consulta a contagem dela ("Sem rede" responde pela rede 0).
    const QHash<int, ContagemEstados> porRede = contarEstadosPorRede(m_mapa, m_estados);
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
    if (isVisible() && !m_timerAnimacao.isActive())
        m_timerAnimacao.start();
}

namespace {

bool mesmosEstados(const QHash<QString, Estado>& a, const QHash<QString, Estado>& b)
{
    if (a.size() != b.size())
        return false;
    for (auto it = a.constBegin(); it != a.constEnd(); ++it) {
        const auto outro = b.constFind(it.key());
        if (outro == b.constEnd())
            return false;
        const Estado& x = it.value();
        const Estado& y = outro.value();
        if (x.status != y.status || x.cpu != y.cpu || x.memoria != y.memoria || x.latencia != y.latencia
            || x.idade_seg != y.idade_seg)
            return false;
    }
    return true;
}

}

void TelaMapa::aplicarEstado(const QHash<QString, Estado>& porNo, const QHash<int, Enlace>& porEnlace)
{
    // Uma leitura igual à anterior não muda nada na tela: refazer as camadas
    // a cada consulta de estado custaria um quadro inteiro à toa.
    bool mudou = !mesmosEstados(porNo, m_estados);
    for (Enlace& e : m_mapa.enlaces) {
        const auto it = porEnlace.constFind(e.codigo);
        const bool tem = it != porEnlace.constEnd();
        const double entrada = tem ? it->entrada_bps : -1;
        const double saida = tem ? it->saida_bps : -1;
        const int idade = tem ? it->idade_seg : -1;
        if (e.entrada_bps == entrada && e.saida_bps == saida && e.idade_seg == idade)
            continue;
        e.entrada_bps = entrada;
        e.saida_bps = saida;
        e.idade_seg = idade;
        mudou = true;
    }
    if (!mudou)
        return;
    m_estados = porNo;
    ++m_versaoNos;
    atualizarCoresRaiz();
    update();
}

int TelaMapa::enlacesAnimandoPorTrafego() const
{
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
    if (pintaPeloGesto()) {
        m_quadroAnimadoPedido = true;
        update();
        return;
    }
    const QRegion regiao = regiaoAnimada();
    if (regiao.isEmpty())
        return;
    m_quadroAnimadoPedido = true;
    update(regiao);
}

void TelaMapa::aplicarPreviaNo(const No& c)
{
    if (c.ehRede) {
        if (No* n = m_raiz.no(c.chave)) {
            n->nome = c.nome;
            n->larg = c.larg;
            n->alt = c.alt;
            n->glifo = c.glifo;
        }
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
    Mapa& m = c.ehRede ? m_raiz : m_mapa;
    for (Enlace& e : m.enlaces)
        if (e.codigo == c.codigo) {
            e.tipo = c.tipo;
            e.cor = c.cor;
        }
    invalidarMembros();
    update();
}

void TelaMapa::definirVista(int codigo)
{
    descarregarEmpurroPendente();
    if (m_timerVista.isActive())
        m_timerVista.stop();
    gravarVistaAgendada();
    if (codigo == VISTA_PADRAO)
        codigo = VISTA_REDES;
    if (m_vistaDefinida && codigo == m_redeAtual) {
        m_hint->hide();
        m_hintEnlace = -1;
        update();
        return;
    }
    m_redeAtual = codigo;
    m_vistaDefinida = true;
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
    const bool temEstado = it != m_estados.constEnd() && !it->status.isEmpty();
    if (temEstado && it->status != QLatin1String("online"))
        return m_tema.enlaceOffline;
    if (no.cor.isValid())
        return no.cor;
    return temEstado ? m_tema.enlaceOnline : m_tema.semEstado;
}

QColor TelaMapa::corDoEnlace(const Enlace& enlace) const
{
    if (enlace.cor.isValid())
        return enlace.cor;
    if (enlace.tipo == QLatin1String("CABO") || enlace.tipo == QLatin1String("CABO_100M"))
        return m_tema.enlaceCabo;
    const Mapa& m = mapaDaVista();
    auto status = [&](const QString& chave) -> QString {
        const No* n = m.no(chave);
        if (!n || n->ehObjeto)
            return {};
        const auto it = m_estados.constFind(n->chave);
        return it == m_estados.constEnd() ? QString() : it->status;
    };
    const QString a = status(enlace.origem);
    const QString b = status(enlace.destino);
    if (a == QLatin1String("offline") || b == QLatin1String("offline"))
        return m_tema.enlaceOffline;
    if (a == QLatin1String("online") && b == QLatin1String("online"))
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
        const double d = std::min(r.width(), r.height());
        c.addEllipse(QRectF(r.center().x() - d / 2, r.center().y() - d / 2, d, d));
    } else if (no.forma == QLatin1String("OVAL")) {
        c.addEllipse(r);
    } else if (no.forma == QLatin1String("NUVEM")) {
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
    const auto it = m_cacheElisao.constFind(chave);
    if (it != m_cacheElisao.constEnd())
        return *it;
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
    size_t h = qHashMulti(m_chaveFonte, no.x, no.y, no.larg, no.alt, no.nome, no.tipo, no.endereco, no.forma);
    h = qHashMulti(h, no.imagem, no.imagem_pos, no.imagem_escala, no.so_imagem, no.exibir_nome, no.ehRede,
                   no.ehObjeto, no.glifo);
    return qHashMulti(h, corDoNo(no).rgba(), no.cor.rgba(), m_tema.semEstado.rgba(), metricas);
}

void TelaMapa::paintEvent(QPaintEvent* evento)
{
    m_quadroAnimadoPedido = false;
    retomarAnimacao();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    m_chaveFonte = qHash(p.font().key());
    if (pintaPeloGesto()) {
        m_faseDoQuadro = static_cast<double>(m_relogioAnimacao.elapsed());
        pintarGesto(p);
        m_faseDoQuadro = -1;
        p.end();
        if (m_minimapa)
            m_minimapa->sincronizar();
        return;
    }

    p.save();
    p.translate(m_deslocamento);
    p.scale(m_escala, m_escala);

    const Mapa& m = mapaDaVista();
    const QRectF visivel = retanguloVisivel();
    const bool temArea = width() > 0 && height() > 0 && m_escala > 0;
    // As partes animadas dos enlaces são pintadas só onde a tela pediu (o
    // hint que se move, por exemplo, só suja um pedaço).
    const QRect exposto = evento->rect();
    const QRectF sujo = QRectF(paraMundo(exposto.topLeft()), QSizeF(exposto.size()) / m_escala).intersected(visivel);
    const QTransform mundo = p.worldTransform();
    const QRectF tela(0, 0, width(), height());
    const double dpr = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;

    // Tudo o que muda o desenho fixo dos enlaces: a versão do conteúdo (mapa,
    // estado, tema), as preferências de animação, a fonte e a vista.
    const quint64 chave = qHashMulti(m_versaoNos, m_chaveFonte, m_redeAtual, m_escala, m_deslocamento.x(),
                                     m_deslocamento.y(), width(), height(), dpr, m_prefs.animacao,
                                     m_prefs.intensidade, m_prefs.velocidade, m_prefs.por_dados, m_prefs.limiar,
                                     m_prefs.banda_cheia);
    if (!temArea) {
        m_camadas = CamadasEnlaces();
    } else if (!m_camadas.valida || m_camadas.chave != chave) {
        const QSize dispositivo(static_cast<int>(std::ceil(width() * dpr)),
                                static_cast<int>(std::ceil(height() * dpr)));
        montarCamadasEnlaces(p.deviceTransform(), dispositivo, chave);
    }
    CamadasEnlaces& c = m_camadas;
    const QRegion regiaoExposta = evento->region();
    const double agora = static_cast<double>(m_relogioAnimacao.elapsed());
    m_faseDoQuadro = agora;
    auto desenharNivel = [this, &c](QPainter& q, int nivel) {
        if (nivel < static_cast<int>(c.porNivel.size()))
            for (int i : c.porNivel[static_cast<size_t>(nivel)])
                desenharPedaco(q, c.pedacos[static_cast<size_t>(i)]);
    };

    // Os passos do quadro, de baixo para cima: o fundo com o primeiro nível
    // dos enlaces (fundo, grade e limite só mudam com a vista), os níveis de
    // cima (animados ao vivo, fixos prontos) e a camada de nós.
    struct Passo {
        Camada* camada = nullptr;
        quint64 conteudo = 0;
        QRectF area;
        bool naTela = false;
        bool fixo = false; // nível fixo dos enlaces: guardado só até o teto de memória
        std::function<void(QPainter&)> desenho;
        int animado = -1;
    };
    std::vector<Passo> passos;
    const QColor fundo = corDoFundo(m_prefs, m_tema);
    // O fundo, a grade e o limite só mudam com a vista; a consulta de estado
    // refaz a camada de baixo a cada poucos segundos (rótulos, cores), e
    // riscar a grade de novo a cada vez custaria mais que o resto dela.
    const QRectF extensao = extensaoDoMapa();
    const quint64 conteudoGrade = qHashMulti(fundo.rgba(), m_prefs.grade, m_tema.grade.rgba(), extensao.x(),
                                             extensao.y(), extensao.width(), extensao.height(), m_escala,
                                             m_deslocamento.x(), m_deslocamento.y());
    const CompositorCamadas::Desenho desenhoGrade = [&](QPainter& q) {
        q.fillRect(tela, fundo);
        q.save();
        q.setTransform(mundo, true);
        if (m_prefs.grade)
            desenharGrade(q);
        desenharLimiteDoMapa(q);
        q.restore();
    };
    bool gradePronta = false;
    if (temArea) {
        p.save();
        p.resetTransform();
        gradePronta = m_compositor.prepararCamada(p, m_camadaGrade, conteudoGrade, tela, desenhoGrade);
        p.restore();
    }
    {
        Passo passo;
        passo.camada = &m_camadaFundo;
        passo.conteudo = qHashMulti(conteudoGrade, c.chave);
        passo.area = tela;
        passo.naTela = true;
        passo.desenho = [&](QPainter& q) {
            const EscritaDireta escritaGrade(q);
            QPoint canto;
            if (gradePronta && escritaGrade.valida()
                && CamadaEsparsa::cantoNoDispositivo(q, m_camadaGrade.razao, m_camadaGrade.posicao, &canto))
                m_camadaGrade.faixas.por(escritaGrade, canto);
            else
                desenhoGrade(q);
            q.save();
            q.setTransform(mundo, true);
            desenharNivel(q, 0);
            q.restore();
        };
        passos.push_back(passo);
    }
    for (int nivel = 1; nivel < static_cast<int>(c.porNivel.size()); ++nivel) {
        const std::vector<int>& pedacos = c.porNivel[static_cast<size_t>(nivel)];
        if (pedacos.empty())
            continue;
        Passo passo;
        if (nivel % 2 == 1) {
            passo.animado = nivel;
        } else {
            QRectF area;
            for (int i : pedacos)
                area = area.united(c.pedacos[static_cast<size_t>(i)].caixa);
            area = area.intersected(visivel);
            if (area.isEmpty())
                continue;
            passo.camada = &m_camadas.fixas[static_cast<size_t>(nivel / 2 - 1)];
            passo.fixo = true;
            passo.conteudo = qHashMulti(c.chave, nivel);
            passo.area = area;
            passo.desenho = [&desenharNivel, nivel](QPainter& q) { desenharNivel(q, nivel); };
        }
        passos.push_back(passo);
    }
    // Cartões e rótulos prontos têm teto de memória: de perto, num sítio
    // grande, cada imagem pesa e o passeio pela vista juntaria milhares.
    if (m_bytesItens > MEMORIA_ITENS_PRONTOS) {
        m_nosProntos.clear();
        m_rotulosProntos.clear();
        m_bytesItens = 0;
    }
    {
        // A camada de nós é sempre inteira: fica guardada para os quadros seguintes.
        Passo passo;
        passo.camada = &m_camadaNos;
        passo.conteudo = qHashMulti(m_versaoNos, m_chaveFonte, m_redeAtual, m_escala, m_deslocamento.x(),
                                    m_deslocamento.y());
        passo.area = tela;
        passo.naTela = true;
        passo.desenho = [&](QPainter& q) {
            q.setTransform(mundo, true);
            if (!temArea)
                return;
            std::vector<int> todos;
            std::vector<int> nenhum;
            candidatos(visivel.adjusted(-FOLGA_NO, -FOLGA_NO, FOLGA_NO, FOLGA_NO), todos, nenhum);
            for (int i : todos) {
                const No& no = m.nos.at(i);
                const QRectF caixa = caixaNo(no);
                if (!caixa.adjusted(-FOLGA_NO, -FOLGA_NO, FOLGA_NO, FOLGA_NO).intersects(visivel))
                    continue;
                CompositorCamadas::desenharPronto(q, m_nosProntos[no.chave], chaveDoNo(no), caixa,
                               [this, &no](QPainter& r) { desenharNo(r, no); }, &m_bytesItens);
            }
        };
        passos.push_back(passo);
    }

    // As camadas vão direto nos pixels, pelas faixas que têm conteúdo. A de
    // nós fica pronta antes de tudo: onde ela é opaca cobre o resto, e ali as
    // camadas de baixo nem são postas.
    const EscritaDireta escrita(p);
    QPoint cantoNos;
    bool sobNos = false;
    if (escrita.valida()) {
        const Passo& nos = passos.back();
        p.save();
        p.resetTransform();
        sobNos = m_compositor.prepararCamada(p, m_camadaNos, nos.conteudo, nos.area, nos.desenho)
            && CamadaEsparsa::cantoNoDispositivo(p, m_camadaNos.razao, m_camadaNos.posicao, &cantoNos);
        p.restore();
    }

    // De baixo para cima; cada camada é (re)feita na hora de pô-la.
    for (const Passo& passo : passos) {
        if (passo.animado >= 0) {
            if (sujo.isEmpty())
                continue;
            // Milhares de pedaços afastado: a conta vai aqui, sem a chamada
            // geral do QRectF (as caixas já são normalizadas e não vazias).
            const double x0 = sujo.left();
            const double x1 = sujo.right();
            const double y0 = sujo.top();
            const double y1 = sujo.bottom();
            for (int i : c.porNivel[static_cast<size_t>(passo.animado)]) {
                PedacoEnlace& pd = c.pedacos[static_cast<size_t>(i)];
                const QRectF& k = pd.caixa;
                if (!(k.left() < x1 && x0 < k.right() && k.top() < y1 && y0 < k.bottom()))
                    continue;
                desenharPedaco(p, pd);
                anotarQuadro(pd, regiaoExposta, agora);
            }
            continue;
        }
        p.save();
        if (passo.naTela)
            p.resetTransform();
        Camada* camada = passo.camada;
        qint64 teto = -1;
        if (passo.fixo) {
            teto = MEMORIA_CAMADAS;
            for (const Camada& outra : c.fixas)
                if (&outra != camada)
                    teto -= outra.faixas.bytes();
        }
        // Sob a camada de nós, o que os cartões cobrem nem é guardado.
        const bool cobre = sobNos && camada != &m_camadaNos;
        if (!m_compositor.prepararCamada(p, *camada, passo.conteudo, passo.area, passo.desenho, teto,
                            cobre ? &m_camadaNos : nullptr)) {
            passo.desenho(p);
            p.restore();
            continue;
        }
        CompositorCamadas::porCamada(p, *camada, escrita, cobre ? &m_camadaNos : nullptr, cantoNos);
        p.restore();
    }

    p.restore();
    m_faseDoQuadro = -1;
    desenharSobreposicoes(p);
    p.end();
    if (m_minimapa)
        m_minimapa->sincronizar();
}

void TelaMapa::desenharSobreposicoes(QPainter& p)
{
    if (!m_selecao.isEmpty()) {
        const Mapa& m = mapaDaVista();
        p.save();
        p.translate(m_deslocamento);
        p.scale(m_escala, m_escala);
        QPen caneta(m_tema.destaque, 2 / m_escala);
        p.setPen(caneta);
        p.setBrush(Qt::NoBrush);
        const double folga = 4 / m_escala;
        for (const QString& chave : std::as_const(m_selecao)) {
            const No* no = m.no(chave);
            if (!no || !noNaVista(*no))
                continue;
            p.drawRect(caixaNo(*no).adjusted(-folga, -folga, folga, folga));
        }
        p.restore();
    }
    if (m_gesto.eh(Gesto::SelecionandoArea)) {
        p.setBrush(comAlfa(m_tema.destaque, 40));
        QPen caneta(m_tema.destaque, 1, Qt::DashLine);
        p.setPen(caneta);
        p.drawRect(QRectF(m_gesto.areaInicio, m_gesto.areaFim).normalized());
    }
}

bool TelaMapa::cartaoOpaco(const No& no, QRectF* interno) const
{
    // Só os cartões pintados cheios: dispositivos e objetos de retângulo
    // arredondado, círculo ou oval, numa cor sem transparência.
    if (no.ehRede || (no.so_imagem && !no.imagem.isEmpty()))
        return false;
    const QRectF r = caixaNo(no);
    QRectF dentro;
    if (no.ehObjeto && no.forma == QLatin1String("NUVEM")) {
        return false;
    } else if (no.ehObjeto && no.forma == QLatin1String("CIRCULO")) {
        const double lado = std::min(r.width(), r.height()) / std::sqrt(2.0);
        dentro = QRectF(r.center().x() - lado / 2, r.center().y() - lado / 2, lado, lado);
    } else if (no.ehObjeto && no.forma == QLatin1String("OVAL")) {
        const QSizeF t = r.size() / std::sqrt(2.0);
        dentro = QRectF(r.center().x() - t.width() / 2, r.center().y() - t.height() / 2, t.width(), t.height());
    } else {
        // O retângulo cujos cantos tocam os arcos fica inteiro dentro do arredondado.
        const double canto = (no.ehObjeto ? 10 : 9) * (1 - std::sqrt(0.5)) + 0.01;
        dentro = r.adjusted(canto, canto, -canto, -canto);
    }
    if (dentro.width() <= 0 || dentro.height() <= 0 || corDoNo(no).alpha() != 255)
        return false;
    *interno = dentro;
    return true;
}

void TelaMapa::montarCamadasEnlaces(const QTransform& paraDispositivo, const QSize& dispositivo, quint64 chave)
{
    CamadasEnlaces& c = m_camadas;
    c.valida = true;
    c.chave = chave;
    c.pedacos.clear();
    c.porNivel.clear();
    c.coberturas.clear();
    const Mapa& m = mapaDaVista();
    const MembrosDaVista& ix = grade();
    const QRectF visivel = retanguloVisivel();
    const double s = std::abs(paraDispositivo.m11());
    // Antialiasing: um pixel tocado fica a menos de 1,5 pixel da forma.
    const double margem = 1.5;
    GradeNiveis niveis(dispositivo, 2);

    std::vector<int> nos;
    std::vector<int> enlaces;
    candidatos(visivel.adjusted(-FOLGA_NO, -FOLGA_NO, FOLGA_NO, FOLGA_NO), nos, enlaces);
    QHash<int, QRectF> opacos;
    for (int i : nos) {
        QRectF interno;
        if (cartaoOpaco(m.nos.at(i), &interno)) {
            opacos.insert(i, interno);
            niveis.cobrir(paraDispositivo.mapRect(interno));
        }
    }

    const QFont base = font();
    candidatos(visivel.adjusted(-FOLGA_ENLACE, -FOLGA_ENLACE, FOLGA_ENLACE, FOLGA_ENLACE), nos, enlaces);
    std::vector<int> vizinhos;
    std::vector<int> nenhum;
    auto juntar = [&](const PedacoEnlace& pd) {
        if (pd.nivel >= static_cast<int>(c.porNivel.size()))
            c.porNivel.resize(static_cast<size_t>(pd.nivel) + 1);
        c.porNivel[static_cast<size_t>(pd.nivel)].push_back(static_cast<int>(c.pedacos.size()));
        c.pedacos.push_back(pd);
    };
    for (int k : enlaces) {
        const EnlaceDaVista& ev = ix.enlaces[static_cast<size_t>(k)];
        const Enlace& enlace = m.enlaces.at(ev.i);
        const No& na = m.nos.at(ev.a);
        const No& nb = m.nos.at(ev.b);
        const QPointF a = centroNo(na);
        const QPointF b = centroNo(nb);

        PedacoEnlace fixo;
        fixo.k = k;
        const double r = alcanceFixo(enlace);
        fixo.caixa = retanguloDoEnlace(a, b).adjusted(-r, -r, r, r);
        if (fixo.caixa.intersects(visivel)) {
            fixo.nivel = niveis.nivelSegmento(paraDispositivo.map(a), paraDispositivo.map(b), r * s + margem, false);
            juntar(fixo);
        }

        {
            QPointF p0;
            QPointF p1;
            double alcance = -1;
            const Animacao animacao = animacaoDoTipo(enlace.tipo);
            PedacoEnlace animado;
            animado.k = k;
            animado.parte = ParteAnimada;
            animado.animacao = animacao;
            if (caixaAnimada(enlace, na, nb, animacao, &animado.caixa, &p0, &p1, &alcance)
                && animado.caixa.intersects(visivel)) {
                animado.nivel = niveis.nivelSegmento(paraDispositivo.map(p0), paraDispositivo.map(p1),
                                                     alcance * s + margem, true);
                // Os cartões opacos perto do enlace: o que ficar inteiro sob
                // eles não precisa ser pintado.
                Cobertura cob;
                candidatos(animado.caixa, vizinhos, nenhum);
                for (int i : vizinhos) {
                    const auto it = opacos.constFind(i);
                    if (it != opacos.constEnd() && it->intersects(animado.caixa))
                        cob.opacos.append(*it);
                }
                animado.cobertura = static_cast<int>(c.coberturas.size());
                animado.cor = corDoEnlace(enlace);
                animado.p0 = p0;
                animado.p1 = p1;
                animado.nivelAnim = nivelAnimacaoEnlace(m_prefs, enlace);
                animado.largura = larguraDaCorrente(animacao, enlace.monitorar);
                if (animacao == Animacao::Pulsos)
                    animado.msPorPixel = msPorPixelPulsosFibra(QLineF(p0, p1).length() * s, animado.nivelAnim);
                c.coberturas.push_back(cob);
                juntar(animado);
            }
        }

        if (enlace.monitorar) {
            PedacoEnlace rotulo;
            rotulo.k = k;
            rotulo.parte = ParteRotulo;
            rotulo.caixa = caixaRotuloEnlace(base, enlace, (a + b) / 2);
            if (rotulo.caixa.intersects(visivel)) {
                const QRectF d = paraDispositivo.mapRect(rotulo.caixa).adjusted(-margem, -margem, margem, margem);
                rotulo.nivel = niveis.nivelRetangulo(d, false);
                juntar(rotulo);
            }
        }
    }
    // Uma camada por nível fixo acima do primeiro; o que havia nelas era da
    // vista anterior.
    c.fixas.resize(c.porNivel.size() / 2);
    for (Camada& fixa : c.fixas) {
        fixa.faixas.limpar();
        fixa.inteira = QImage();
    }
}

bool TelaMapa::caixaAnimada(const Enlace& enlace, const No& na, const No& nb, Animacao animacao, QRectF* caixa,
                            QPointF* p0, QPointF* p1, double* alcance) const
{
    if (animacao == Animacao::Nenhuma)
        return false;
    const NivelAnim nivel = nivelAnimacaoEnlace(m_prefs, enlace);
    if (!nivel.ligado)
        return false;
    QPointF a = centroNo(na);
    QPointF b = centroNo(nb);
    double r = -1;
    if (animacao == Animacao::Ondas) {
        const GeoPtp geo = geometriaPtp(na, nb);
        if (geo.valida) {
            a = geo.inicio;
            b = geo.fim;
            r = alcanceOndasRadio(nivel);
        }
    } else if (animacao == Animacao::Corrente || animacao == Animacao::Corrente100) {
        r = alcanceCorrenteCabo(larguraDaCorrente(animacao, enlace.monitorar), nivel);
    } else {
        r = alcancePulsosFibra(nivel);
    }
    if (!(r > 0))
        return false;
    *caixa = retanguloDoEnlace(a, b).adjusted(-r, -r, r, r);
    if (p0)
        *p0 = a;
    if (p1)
        *p1 = b;
    if (alcance)
        *alcance = r;
    return true;
}

void TelaMapa::desenharPedaco(QPainter& p, const PedacoEnlace& pedaco)
{
    const Mapa& m = mapaDaVista();
    const EnlaceDaVista& ev = membros().enlaces[static_cast<size_t>(pedaco.k)];
    const Enlace& enlace = m.enlaces.at(ev.i);
    const No& a = m.nos.at(ev.a);
    const No& b = m.nos.at(ev.b);
    switch (pedaco.parte) {
    case ParteFixa:
        desenharEnlaceFixo(p, enlace, a, b);
        break;
    case ParteAnimada:
        desenharEnlaceAnimado(p, enlace, a, b, &m_camadas.coberturas[static_cast<size_t>(pedaco.cobertura)],
                              &pedaco.cor, pedaco.animacao);
        break;
    case ParteRotulo:
        desenharRotuloEnlace(p, enlace, (centroNo(a) + centroNo(b)) / 2);
        break;
    }
}

void TelaMapa::desenharGrade(QPainter& p)
{
    if (m_escala < 0.45)
        return;
    const QRectF area = retanguloVisivel().intersected(extensaoDoMapa());
    if (area.width() <= 0 || area.height() <= 0)
        return;
    p.setPen(QPen(m_tema.grade, 1 / m_escala, Qt::SolidLine));
    for (double x = std::ceil(area.left() / 50) * 50; x <= area.right(); x += 50)
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    for (double y = std::ceil(area.top() / 50) * 50; y <= area.bottom(); y += 50)
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
}

void TelaMapa::desenharLimiteDoMapa(QPainter& p)
{
    p.save();
    const QRectF e = extensaoDoMapa();
    const QRectF v = retanguloVisivel();
    const QRectF fora(QPointF(std::min(e.left(), v.left()) - 20, std::min(e.top(), v.top()) - 20),
                      QPointF(std::max(e.right(), v.right()) + 20,
                              std::max(e.bottom(), v.bottom()) + 20));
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
void TelaMapa::desenharEnlaceFixo(QPainter& p, const Enlace& enlace, const No& na, const No& nb)
{
    const QPointF a = centroNo(na);
    const QPointF b = centroNo(nb);
    const QColor c = corDoEnlace(enlace);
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
    const double t = m_faseDoQuadro >= 0 ? m_faseDoQuadro : static_cast<double>(m_relogioAnimacao.elapsed());
    const bool mon = enlace.monitorar;
    p.save();
    p.setBrush(Qt::NoBrush);
    if (ptp) {
        const GeoPtp geo = geometriaPtp(na, nb);
        if (geo.valida)
            desenharOndasRadio(p, geo, c, nivel, t, cobertura);
    } else if (cabo) {
        desenharCorrenteCabo(p, a, b, c, larguraDaCorrente(animacao, mon), nivel, t, cobertura);
    } else {
        desenharPulsosFibra(p, a, b, c, nivel, t, cobertura);
    }
    p.restore();
}

void TelaMapa::textosRotulo(const Enlace& enlace, QString* t1, QString* t2)
{
    if (enlace.entrada_bps >= 0 || enlace.saida_bps >= 0) {
        *t1 = QStringLiteral("RX ↓ %1").arg(humanoBps(std::max(enlace.entrada_bps, 0.0)));
        *t2 = QStringLiteral("TX ↑ %1").arg(humanoBps(std::max(enlace.saida_bps, 0.0)));
    } else {
        *t1 = tr("aguardando");
        *t2 = tr("consumo…");
    }
}

QRectF TelaMapa::caixaRotuloEnlace(const QFont& base, const Enlace& enlace, const QPointF& meio) const
{
    QString t1;
    QString t2;
    textosRotulo(enlace, &t1, &t2);
    const double w = larguraRotulo(fonteCom(base, 11, 600), t1, t2);
    return QRectF(meio.x() - w / 2, meio.y() - 17, w, 34);
}

// Medir o texto custa a modelagem dele inteira; os mesmos rótulos voltam a
// cada quadro, então a largura fica guardada.
double TelaMapa::larguraRotulo(const QFont& fonte, const QString& t1, const QString& t2) const
{
    const quint64 chave = qHashMulti(0, fonte.key(), t1, t2);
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
    const QFont f = fonteCom(p.font(), 11, 600);
    const double w = larguraRotulo(f, t1, t2);
    const QRectF caixa(meio.x() - w / 2, meio.y() - 17, w, 34);
    auto desenho = [&](QPainter& q) {
        q.save();
        q.setFont(f);
        q.setPen(Qt::NoPen);
        q.setBrush(QColor(15, 23, 42, 217));
        q.drawRoundedRect(caixa, 7, 7);
        q.setPen(QColor(226, 232, 240));
        q.drawText(QRectF(caixa.x(), meio.y() - 15, w, 16), Qt::AlignCenter, t1);
        q.drawText(QRectF(caixa.x(), meio.y() - 1, w, 16), Qt::AlignCenter, t2);
        q.restore();
    };
    CompositorCamadas::desenharPronto(p, m_rotulosProntos[enlace.codigo], qHashMulti(m_chaveFonte, t1, t2, meio.x(), meio.y()),
                   caixa, desenho, &m_bytesItens);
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
            p.drawText(QRectF(r.x(), r.y() + 0.78 * r.height() - 9, r.width(), 18), Qt::AlignCenter, nome);
        else
            p.drawText(r, Qt::AlignCenter, nome);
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
    p.drawPath(caminhoForma(no, r));
    if (no.ehObjeto) {
        const QString rotulo = no.exibir_nome ? no.nome : QString();
        if (ren) {
            const double s = 0.55 * std::min(r.width(), r.height());
            ren->render(&p, QRectF(r.x() + (r.width() - s) / 2, r.y() + 0.16 * r.height(), s, s));
            if (!rotulo.isEmpty()) {
                const QFont f = fonteCom(base, 12, 600);
                p.setFont(f);
                p.setPen(Qt::white);
                p.drawText(QRectF(r.x(), r.y() + 0.84 * r.height() - 9, r.width(), 18), Qt::AlignCenter,
                           elidido(f, rotulo, r.width() - 8));
            }
        } else if (!rotulo.isEmpty()) {
            const QFont f = fonteCom(base, 13, 600);
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(r, Qt::AlignCenter, elidido(f, rotulo, r.width() - 8));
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
        p.drawEllipse(QPointF(r.x() + r.width() - 14, r.y() + 14), 5, 5);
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
        p.drawEllipse(QPointF(ic.x() + s - 3, ic.y() + 5), 5.5, 5.5);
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
    p.drawText(caixa, Qt::AlignCenter, texto);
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
        p.drawText(QRectF(xEsquerda, r.y() + l.y - l.pixel, coluna, 2 * l.pixel),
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
        p.drawText(QRectF(x, topo + i * alturaLinha, largura, alturaLinha), Qt::AlignCenter,
                   elidido(f, textos.at(i), largura - 10));
    }
}

// ---------------------------------------------------------------- tamanho e visibilidade

void TelaMapa::resizeEvent(QResizeEvent* evento)
{
    const QSize novo = size();
    if (m_restauracaoPendente) {
        tratarRestauracaoPendente();
    } else if (m_ultimoTamanho.width() >= 2 && m_ultimoTamanho.height() >= 2 && m_escala > 0
               && novo.width() >= 2 && novo.height() >= 2 && novo != m_ultimoTamanho) {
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
    m_quadroAnimadoPedido = false;
    retomarAnimacao();
    if (m_restauracaoPendente)
        tratarRestauracaoPendente();
}

void TelaMapa::hideEvent(QHideEvent* evento)
{
    // Escondida, a tela não anima: o tique só volta quando ela aparecer.
    m_timerAnimacao.stop();
    if (m_timerVista.isActive())
        m_timerVista.stop();
    gravarVistaAgendada();
    QWidget::hideEvent(evento);
}

// ---------------------------------------------------------------- estado agregado das redes

QString TelaMapa::statusAgregadoDaRede(int rede, int* quantidade) const
{
    const StatusAgregado r = agregarStatusDaRede(m_mapa, m_estados, rede);
    if (quantidade)
        *quantidade = r.dispositivos;
    return r.status;
}

}
