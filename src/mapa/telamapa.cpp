#include "mapa/telamapa.h"

#include <QJsonDocument>
#include <QSettings>
#include <QSvgRenderer>

#include "mapa/hintmapa.h"
#include "mapa/minimapa.h"

namespace zarn {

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

TelaMapa::TelaMapa(QWidget* parent) : QWidget(parent), m_tema(Tema::escuroPadrao())
{
    m_hint = new HintMapa(this);
    m_minimapa = new Minimapa(this);
}

TelaMapa::~TelaMapa() = default;

void TelaMapa::definirTema(const Tema& tema) { m_tema = tema; }
void TelaMapa::definirMapa(const Mapa& mapa) { m_mapa = mapa; }
void TelaMapa::definirPrefs(const PrefsMapa& prefs) { m_prefs = prefs; }
void TelaMapa::aplicarEstado(const QHash<QString, Estado>& porNo, const QHash<int, Enlace>&) { m_estados = porNo; }
int TelaMapa::enlacesAnimandoPorTrafego() const { return 0; }
bool TelaMapa::temEnlaceAnimavelNaVista() const { return false; }
void TelaMapa::aplicarPreviaNo(const No&) {}
void TelaMapa::aplicarPreviaEnlace(const Enlace&) {}
void TelaMapa::definirVista(int codigo) { m_redeAtual = codigo == 0 ? -2 : codigo; }
void TelaMapa::restaurarOuEnquadrar() {}
void TelaMapa::definirDireitos(bool criar, bool excluir, const QSet<int>& proprios, bool criarObjeto,
                               const QSet<int>& objetosProprios)
{
    m_podeCriar = criar;
    m_podeExcluir = excluir;
    m_proprios = proprios;
    m_podeCriarObjeto = criarObjeto;
    m_objetosProprios = objetosProprios;
}
QColor TelaMapa::corDoNo(const No&) const { return {}; }
QColor TelaMapa::corDoEnlace(const Enlace&) const { return {}; }
QSvgRenderer* TelaMapa::icone(const QString&) { return nullptr; }
QPainterPath TelaMapa::caminhoForma(const No&, const QRectF&) const { return {}; }
QRectF TelaMapa::extensaoDaVista() const { return {}; }
QRectF TelaMapa::extensaoDoMapa() const { return {}; }
void TelaMapa::enquadrar() {}
void TelaMapa::aproximar(double) {}
void TelaMapa::aplicarCentro(const QPointF&, double) {}
void TelaMapa::agendarSalvarVista() {}
void TelaMapa::gravarVistaAgendada() {}
bool TelaMapa::restaurarVistaSalva(int) { return false; }
void TelaMapa::esquecerVistaSalva() {}
void TelaMapa::reajustar() {}
void TelaMapa::definirEscopoVista(const QString& chave) { m_escopo = chave; }
void TelaMapa::carregarPreferenciaMover() {}
void TelaMapa::aplicarCursor(Qt::CursorShape) {}
void TelaMapa::lembrarVistaAberta(int) {}
int TelaMapa::vistaLembrada(int padrao) const { return padrao; }
TransformacaoMiniatura TelaMapa::transformacaoMiniatura(const QSize&) const { return {}; }
void TelaMapa::desenharMiniatura(QPainter&, const QSize&) const {}
void TelaMapa::navegarPeloMinimapa(const QPointF&) {}
void TelaMapa::fimDoArrastoNoMinimapa() {}
qint64 TelaMapa::assinaturaMiniatura() const { return 0; }
bool TelaMapa::minimapaVisivel() const { return true; }
void TelaMapa::definirMinimapaVisivel(bool) {}
void TelaMapa::gravarCampoMinimapa(const QString&, const QJsonValue&) {}
void TelaMapa::gravarPosicaoMinimapa(const QPoint&) {}
void TelaMapa::esquecerPosicaoMinimapa() {}
void TelaMapa::carregarPreferenciaMinimapa() {}
void TelaMapa::definirModoEdicao(ModoEdicao modo, const QString&) { m_modo = modo; emit modoEdicaoMudou(modo); }
void TelaMapa::definirModoReligar(const QString&, const QString&) {}
void TelaMapa::definirModoMover(bool ligado) { m_modoMover = ligado; }
const No* TelaMapa::noSobCursor(const QPointF&) const { return nullptr; }
const Enlace* TelaMapa::enlaceSobCursor(const QPointF&) const { return nullptr; }
bool TelaMapa::tratarCliqueDeModo(const QPointF&) { return false; }
QCursor TelaMapa::cursorDoModo() { return {}; }
bool TelaMapa::podeMover(const No&) const { return false; }
bool TelaMapa::limparSelecao() { return false; }
void TelaMapa::definirSelecao(const QStringList& chaves) { m_selecao = chaves; }
void TelaMapa::alternarSelecao(const QString&) {}
QStringList TelaMapa::selecionados() const { return {}; }
int TelaMapa::quantidadeNaVista() const { return 0; }
void TelaMapa::selecionarTudo() {}
QStringList TelaMapa::nosNoRetangulo(const QRectF&) const { return {}; }
void TelaMapa::moverSelecao(double, double) {}
void TelaMapa::gravarPosicoes(const QStringList&) {}
void TelaMapa::alinharSelecao(const QString&) {}
void TelaMapa::distribuirSelecao(bool) {}
void TelaMapa::organizarEmGrade() {}
void TelaMapa::atualizarHint(const QPointF&) {}
QString TelaMapa::statusAgregadoDaRede(int, int*) const { return QStringLiteral("sem_dado"); }
void TelaMapa::entregarConsumoHint(int, const SerieMetrica&, const SerieMetrica&) {}

void TelaMapa::mousePressEvent(QMouseEvent* e) { QWidget::mousePressEvent(e); }
void TelaMapa::mouseReleaseEvent(QMouseEvent* e) { QWidget::mouseReleaseEvent(e); }
void TelaMapa::mouseDoubleClickEvent(QMouseEvent* e) { QWidget::mouseDoubleClickEvent(e); }
void TelaMapa::mouseMoveEvent(QMouseEvent* e) { QWidget::mouseMoveEvent(e); }
void TelaMapa::wheelEvent(QWheelEvent* e) { QWidget::wheelEvent(e); }
void TelaMapa::keyPressEvent(QKeyEvent* e) { QWidget::keyPressEvent(e); }
void TelaMapa::keyReleaseEvent(QKeyEvent* e) { QWidget::keyReleaseEvent(e); }
void TelaMapa::focusOutEvent(QFocusEvent* e) { QWidget::focusOutEvent(e); }
void TelaMapa::leaveEvent(QEvent* e) { QWidget::leaveEvent(e); }
void TelaMapa::paintEvent(QPaintEvent*) {}
void TelaMapa::resizeEvent(QResizeEvent* e) { QWidget::resizeEvent(e); }
void TelaMapa::showEvent(QShowEvent* e) { QWidget::showEvent(e); }
void TelaMapa::hideEvent(QHideEvent* e) { QWidget::hideEvent(e); }

}
