// A tela do mapa: navegação (enquadrar, aproximar, centro), a vista guardada
// por escopo e o minimapa.
#include <QJsonValue>
#include <QPainter>

#include <cmath>

#include "mapa/apoiotelamapa.h"
#include "mapa/geometriamapa.h"
#include "mapa/hintmapa.h"
#include "mapa/minimapa.h"
#include "mapa/telamapa.h"

namespace zarn {

using namespace apoiomapa;

// Unites the node boxes and keeps the result until m_versaoNos changes. A move that does not
// change that version still gets the previous rectangle.
QRectF TelaMapa::extensaoDaVista() const
{
    if (m_versaoExtensao == m_versaoNos)
        return m_extensaoVista;
    const Mapa& m = mapaDaVista();
    QRectF u;
    bool algum = false;
    for (int i : membros().nos) {
        const QRectF c = caixaNo(m.nos.at(i));
        u = algum ? u.united(c) : c;
        algum = true;
    }
    // A view without nodes yields a rectangle of zero size, which callers detect by testing width
    // and height.
    m_extensaoVista = algum ? u : QRectF(0, 0, 0, 0);
    m_versaoExtensao = m_versaoNos;
    return m_extensaoVista;
}

// Adds a margin of 140 around the nodes and makes each side at least 900 long. Without nodes it
// uses the fixed square from -140 to 1040.
QRectF TelaMapa::extensaoDoMapa() const
{
    const QRectF u = extensaoDaVista();
    double x0 = -140;
    double y0 = -140;
    double x1 = 1040;
    double y1 = 1040;
    if (u.width() > 0 && u.height() > 0) {
        x0 = u.left() - 140;
        y0 = u.top() - 140;
        x1 = u.right() + 140;
        y1 = u.bottom() + 140;
    }
    auto ajustar = [](double& a, double& b) {
        // Widens a short side around its middle. A lone node from 0 to 100 gives -140 to 240,
        // which is 380 long with its middle at 50, so the side becomes -400 to 500.
        if (b - a < 900) {
            const double meio = (a + b) / 2;
            a = meio - 450;
            b = meio + 450;
        }
    };
    ajustar(x0, x1);
    ajustar(y0, y1);
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

void TelaMapa::enquadrar()
{
    const QRectF u = extensaoDaVista();
    if (!membros().nos.empty() && u.width() > 0 && u.height() > 0) {
        const QRectF r = extensaoDoMapa();
        // The tighter side decides, so the whole extent fits. The cap of 1.0 keeps a small map
        // from being enlarged: 1800 pixels over 900 units would give 2 and stays at 1.
        double s = std::min(width() / std::max(r.width(), 1.0), height() / std::max(r.height(), 1.0));
        s = std::min(s, 1.0);
        aplicarTransformacao(TransformacaoVista::centrada(r.center(), s, size()));
    } else {
        // With no nodes to frame, the view goes back to natural scale with a small fixed offset.
        m_escala = 1.0;
        m_deslocamento = QPointF(20, 20);
    }
    update();
}

// Zooms around the middle of the widget, so the point shown there stays put. Unlike enquadrar and
// aplicarCentro, it also schedules saving the view.
void TelaMapa::aproximar(double fator)
{
    aplicarTransformacao(transformacao().aproximada(fator, QPointF(width() / 2.0, height() / 2.0)));
    update();
    agendarSalvarVista();
}

void TelaMapa::aplicarCentro(const QPointF& centro, double escala)
{
    aplicarTransformacao(TransformacaoVista::centrada(centro, escala, size()));
    update();
}

// Takes a snapshot of network, scale, centre and size now, so the later write does not depend on
// where the view has gone by then. A new call replaces the snapshot and restarts the timer.
void TelaMapa::agendarSalvarVista()
{
    if (m_escopo.isEmpty() || !m_vistaDefinida || width() < 2 || height() < 2)
        return;
    m_gravacaoPendente = true;
    m_gravacaoRede = m_redeAtual;
    m_gravacaoEscala = m_escala;
    // The centre is kept in map coordinates instead of the pixel offset, so it can be restored in
    // a widget of another size.
    m_gravacaoCentro = paraMundo(QPointF(width() / 2.0, height() / 2.0));
    m_gravacaoTamanho = size();
    m_timerVista.start();
}

// Writes the snapshot, not the live view, under scope and then network number. Clearing the flag
// makes a second call harmless until something new is scheduled.
void TelaMapa::gravarVistaAgendada()
{
    if (!m_gravacaoPendente || m_escopo.isEmpty()) {
        m_gravacaoPendente = false;
        return;
    }
    m_gravacaoPendente = false;
    QJsonObject tudo = lerObjetoSalvo(CHAVE_VISTA_POS);
    // The stored object is read, changed and written back whole, so other scopes and other
    // networks keep their views.
    QJsonObject doEscopo = tudo.value(m_escopo).toObject();
    QJsonObject v;
    v.insert(QStringLiteral("e"), m_gravacaoEscala);
    v.insert(QStringLiteral("cx"), m_gravacaoCentro.x());
    v.insert(QStringLiteral("cy"), m_gravacaoCentro.y());
    v.insert(QStringLiteral("w"), m_gravacaoTamanho.width());
    v.insert(QStringLiteral("h"), m_gravacaoTamanho.height());
    doEscopo.insert(QString::number(m_gravacaoRede), v);
    tudo.insert(m_escopo, doEscopo);
    gravarObjetoSalvo(CHAVE_VISTA_POS, tudo);
}

// Returns true only when a stored view was applied. On false nothing about the view has changed,
// and the caller decides what to show instead.
bool TelaMapa::restaurarVistaSalva(int rede)
{
    if (m_escopo.isEmpty())
        return false;
    if (!isVisible() || width() < 2 || height() < 2) {
        // Without a visible, laid out widget there is no size to centre in, so the request is
        // remembered for tratarRestauracaoPendente.
        m_restauracaoPendente = true;
        return false;
    }
    const QJsonObject v = lerObjetoSalvo(CHAVE_VISTA_POS)
                              .value(m_escopo)
                              .toObject()
                              .value(QString::number(rede))
                              .toObject();
    const QJsonValue je = v.value(QStringLiteral("e"));
    const QJsonValue jx = v.value(QStringLiteral("cx"));
    const QJsonValue jy = v.value(QStringLiteral("cy"));
    // A missing scope, network or field turns into an undefined value along the chain above, so
    // the first opening also ends here.
    if (!je.isDouble() || !jx.isDouble() || !jy.isDouble())
        return false;
    const double e = je.toDouble();
    const double cx = jx.toDouble();
    const double cy = jy.toDouble();
    if (!std::isfinite(e) || e < ESCALA_MIN || e > ESCALA_MAX || !std::isfinite(cx)
        || !std::isfinite(cy))
        return false;
    const QRectF c = extensaoDaVista();
    if (!(c.width() > 0 && c.height() > 0))
        return false;
    // Size of the map area the stored view would show: 800 pixels at scale 0.5 cover 1600 units,
    // so a centre at x = 1000 spans 200 to 1800.
    const QSizeF tam = QSizeF(width(), height()) / e;
    const QRectF salvo(QPointF(cx - tam.width() / 2, cy - tam.height() / 2), tam);
    // If the nodes have moved away since saving, the stored view could show only empty space. It
    // is refused unless it meets the current extent.
    if (!salvo.intersects(c))
        return false;
    aplicarCentro(QPointF(cx, cy), e);
    m_restauracaoPendente = false;
    return true;
}

void TelaMapa::esquecerVistaSalva()
{
    if (m_escopo.isEmpty())
        return;
    // The pending save is cancelled first, otherwise the timer would put back the entry being
    // removed here.
    m_gravacaoPendente = false;
    m_timerVista.stop();
    QJsonObject tudo = lerObjetoSalvo(CHAVE_VISTA_POS);
    QJsonObject doEscopo = tudo.value(m_escopo).toObject();
    const QString chave = QString::number(m_redeAtual);
    // Nothing stored for this network, so the write is avoided.
    if (!doEscopo.contains(chave))
        return;
    doEscopo.remove(chave);
    tudo.insert(m_escopo, doEscopo);
    gravarObjetoSalvo(CHAVE_VISTA_POS, tudo);
}

// Since enquadrar schedules no save, the stored view stays forgotten until the user navigates
// again. Clearing the pending restore keeps it from replacing this framing later.
void TelaMapa::reajustar()
{
    esquecerVistaSalva();
    m_restauracaoPendente = false;
    enquadrar();
}

void TelaMapa::definirEscopoVista(const QString& chave)
{
    // The scope must be set before the two loads, because both use it as the key to their stored
    // values.
    m_escopo = chave;
    carregarPreferenciaMinimapa();
    carregarPreferenciaMover();
}

void TelaMapa::carregarPreferenciaMover()
{
    if (m_escopo.isEmpty())
        return;
    const QJsonValue v = lerObjetoSalvo(CHAVE_MOVER).value(m_escopo);
    // A missing or non-boolean value turns move mode off, so the mode of the previous scope does
    // not carry over.
    m_modoMover = v.isBool() && v.toBool();
    aplicarCursor(m_modoMover ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

// The requested shape counts only in Navegar. In other modes the cursor of the mode wins, so
// callers need not check the mode first.
void TelaMapa::aplicarCursor(Qt::CursorShape forma)
{
    if (m_modo != Navegar)
        setCursor(cursorDoModo());
    else
        setCursor(QCursor(forma));
}

void TelaMapa::lembrarVistaAberta(int codigo)
{
    if (m_escopo.isEmpty())
        return;
    QJsonObject tudo = lerObjetoSalvo(CHAVE_VISTA_ABERTA);
    tudo.insert(m_escopo, codigo);
    gravarObjetoSalvo(CHAVE_VISTA_ABERTA, tudo);
}

// Falls back to padrao when there is no scope or no stored number.
int TelaMapa::vistaLembrada(int padrao) const
{
    if (m_escopo.isEmpty())
        return padrao;
    const QJsonValue v = lerObjetoSalvo(CHAVE_VISTA_ABERTA).value(m_escopo);
    if (!v.isDouble())
        return padrao;
    // toInt yields 0, not padrao, for a number that is not whole, such as 2.5.
    return v.toInt(0);
}

void TelaMapa::tratarRestauracaoPendente()
{
    // Cleared before the attempt, because restaurarVistaSalva sets it again if the widget is still
    // not ready.
    m_restauracaoPendente = false;
    if (m_timerVista.isActive())
        m_timerVista.stop();
    // The pending save goes out before the restore reads the same store, otherwise an older view
    // would come back.
    gravarVistaAgendada();
    if (!restaurarVistaSalva(m_redeAtual))
        enquadrar();
}

// ---------------------------------------------------------------- minimapa

TransformacaoMiniatura TelaMapa::transformacaoMiniatura(const QSize& tamanho) const
{
    TransformacaoMiniatura t;
    // Four pixels are reserved on each side, so below 9 there is nothing left to draw in. The
    // result goes back without being marked valid, and desenharMiniatura stops on that.
    if (tamanho.width() < 9 || tamanho.height() < 9)
        return t;
    QRectF r = extensaoDoMapa();
    // Including the visible area keeps its frame inside the miniature even when the user has moved
    // past the map extent.
    if (width() > 1 && height() > 1 && m_escala > 0)
        r = r.united(retanguloVisivel());
    const double ew = std::max(r.width() + 80, 1.0);
    const double eh = std::max(r.height() + 80, 1.0);
    const double s = std::min((tamanho.width() - 8) / ew, (tamanho.height() - 8) / eh);
    if (s > 0 && std::isfinite(s)) {
        t.valida = true;
        t.escala = s;
        // Centres the content and takes the 40 units of padding into account. For a map from -140
        // to 1040 in 134 pixels, with width as the limit, the scale is 126 / 1260 = 0.1 and the
        // offset 4 + 18 = 22, so x = -140 lands on pixel 8.
        t.deslocamento = QPointF((tamanho.width() - ew * s) / 2, (tamanho.height() - eh * s) / 2)
                         - (r.topLeft() - QPointF(40, 40)) * s;
    }
    return t;
}

void TelaMapa::desenharMiniatura(QPainter& p, const QSize& tamanho) const
{
    // The background comes before the validity test, so a miniature too small for content is still
    // filled.
    p.fillRect(QRect(QPoint(0, 0), tamanho), corDoFundo(m_prefs, m_tema));
    const TransformacaoMiniatura t = transformacaoMiniatura(tamanho);
    if (!t.valida)
        return;
    auto mapear = [&t](const QPointF& q) { return q * t.escala + t.deslocamento; };
    auto mapearR = [&](const QRectF& r) {
        return QRectF(mapear(r.topLeft()), mapear(r.bottomRight()));
    };
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(148, 163, 184, 115), 1));
    p.drawRect(mapearR(extensaoDoMapa()));

    const Mapa& m = mapaDaVista();
    const MembrosDaVista& ix = membros();
    p.setPen(QPen(QColor(148, 163, 184, 128), 1));
    // Links hold indices into the node list. They are drawn before the nodes, so the nodes cover
    // the line ends.
    for (const EnlaceDaVista& e : ix.enlaces)
        p.drawLine(mapear(centroNo(m.nos.at(e.a))), mapear(centroNo(m.nos.at(e.b))));
    p.setPen(Qt::NoPen);
    for (int i : ix.nos) {
        const No& no = m.nos.at(i);
        const QPointF tl = mapear(QPointF(no.x, no.y));
        // At least 2 pixels per side keep nodes from vanishing: 100 units at scale 0.01 would be 1
        // pixel.
        p.fillRect(QRectF(tl.x(), tl.y(), std::max(largNo(no) * t.escala, 2.0),
                          std::max(altNo(no) * t.escala, 2.0)),
                   corDoNo(no));
    }
    // The frame of the visible area goes last, over the nodes. Its fill is nearly transparent, so
    // they still show through.
    if (width() > 1 && height() > 1 && m_escala > 0) {
        const QRectF v = mapearR(retanguloVisivel());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 204, 21, 31));
        p.drawRect(v);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(250, 204, 21), 1.5));
        p.drawRect(v);
    }
}

// Takes the point in map coordinates and centres the view there, keeping the visible area within
// the map extent. The scale does not change.
void TelaMapa::navegarPeloMinimapa(const QPointF& ponto)
{
    if (width() < 2 || height() < 2 || m_escala <= 0)
        return;
    const QRectF x = extensaoDoMapa();
    const double vw = width() / m_escala;
    const double vh = height() / m_escala;
    // When the view is wider than the map, the limits would cross, so the map is centred.
    // Otherwise half a view is kept from each edge: for a map from 0 to 2000 and a view of 800,
    // the centre stays between 400 and 1600.
    const double cx = x.width() <= vw ? x.center().x()
                                      : prender(ponto.x(), x.left() + vw / 2, x.right() - vw / 2);
    const double cy = x.height() <= vh ? x.center().y()
                                       : prender(ponto.y(), x.top() + vh / 2, x.bottom() - vh / 2);
    m_hint->hide();
    m_hintEnlace = -1;
    const QPointF antes = m_deslocamento;
    aplicarTransformacao(TransformacaoVista::centrada(QPointF(cx, cy), m_escala, size()));
    // The first step of a drag may be a long jump and is applied exactly. Only from the second on,
    // with no other gesture active, is the step rounded.
    if (m_passosNoMinimapa++ > 0 && m_gesto.eh(Gesto::Nenhum)) {
        // Como no pan do mouse: as camadas deslizam por pixels inteiros do dispositivo.
        const double dpr = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
        // The step is rounded in device pixels and converted back: at a ratio of 1.5, a move of
        // 3.3 becomes 4.95, rounds to 5 and gives about 3.33.
        const QPointF passo = (m_deslocamento - antes) * dpr;
        m_deslocamento = antes + QPointF(std::round(passo.x()), std::round(passo.y())) / dpr;
    }
    update();
}

void TelaMapa::fimDoArrastoNoMinimapa()
{
    // Solto: o quadro volta às camadas do repouso, e as do pan (duas telas
    // com margem) não ficam guardadas à toa.
    if (m_passosNoMinimapa > 1) {
        // A plain click counts one step and skips this, since rounded sliding starts only at the
        // second step.
        m_gestoFixa.limpar();
        m_gestoNos.limpar();
    }
    m_passosNoMinimapa = 0;
    update();
    // The drag saves once here, as navegarPeloMinimapa itself schedules nothing.
    agendarSalvarVista();
}

// Folds what the miniature shows into one number, so two states can be compared without drawing.
// Anything new that changes the drawing must be mixed in here too.
qint64 TelaMapa::assinaturaMiniatura() const
{
    quint64 h = 14695981039346656037ULL;
    auto mistura = [&h](qint64 v) {
        // Each value is combined before the multiplication, so order matters as well as content.
        // The arithmetic is unsigned because it is meant to wrap around.
        h = (h ^ static_cast<quint64>(v)) * 1099511628211ULL;
    };
    mistura(m_redeAtual + 100000);
    // Rounding hides tiny differences: scale 0.5 enters as 5000, and the offset enters in whole
    // pixels.
    mistura(arredondar64(m_escala * 10000));
    mistura(arredondar64(m_deslocamento.x()));
    mistura(arredondar64(m_deslocamento.y()));
    // The shift keeps width and height in separate bits, so 800 by 600 differs from 600 by 800.
    mistura((static_cast<qint64>(width()) << 20) | height());
    const Mapa& m = mapaDaVista();
    const MembrosDaVista& ix = membros();
    // A cor de um nó só muda com a versão do conteúdo (estado, tema, mapa):
    // guardada por versão, a assinatura de cada quadro não busca o estado de
    // cada nó pela chave. As posições andam no arrasto e entram sempre.
    if (m_versaoCoresMiniatura != m_versaoNos || m_coresMiniatura.size() != static_cast<size_t>(m.nos.size())) {
        // Sized for the whole node list because the view holds indices into it. Entries of nodes
        // outside the view stay 0 and are not read below.
        m_coresMiniatura.assign(static_cast<size_t>(m.nos.size()), 0);
        for (int i : ix.nos)
            m_coresMiniatura[static_cast<size_t>(i)] = corDoNo(m.nos.at(i)).rgba();
        m_versaoCoresMiniatura = m_versaoNos;
    }
    for (int i : ix.nos) {
        const No& no = m.nos.at(i);
        mistura(arredondar64(no.x));
        mistura(arredondar64(no.y));
        mistura(static_cast<qint64>(m_coresMiniatura[static_cast<size_t>(i)]));
    }
    mistura(static_cast<qint64>(ix.enlaces.size()));
    return static_cast<qint64>(h);
}

bool TelaMapa::minimapaVisivel() const
{
    // isHidden looks at the minimap's own state, so the answer holds even while the parent window
    // is not on screen yet.
    return m_minimapa && !m_minimapa->isHidden();
}

void TelaMapa::definirMinimapaVisivel(bool visivel)
{
    if (!m_minimapa)
        return;
    m_minimapa->setVisible(visivel);
    if (visivel) {
        m_minimapa->reposicionar();
        // A remembered position may lie outside a window that has since shrunk, so the minimap is
        // anchored and placed again. The size test skips this before the widget has a real size.
        if (!rect().contains(m_minimapa->pos()) && width() > 1 && height() > 1) {
            m_minimapa->reancorar();
            m_minimapa->reposicionar();
        }
        m_minimapa->raise();
        m_minimapa->update();
    }
    // Stored as hidden rather than visible, so a scope with no entry reads as false and shows the
    // minimap.
    gravarCampoMinimapa(QStringLiteral("oculto"), !visivel);
    emit minimapaMudou(visivel);
}

void TelaMapa::gravarCampoMinimapa(const QString& campo, const QJsonValue& valor)
{
    if (m_escopo.isEmpty())
        return;
    QJsonObject tudo = lerObjetoSalvo(CHAVE_MINIMAPA);
    // Only this field is replaced, so the position and the hidden flag can be saved independently
    // of each other.
    QJsonObject dentro = tudo.value(m_escopo).toObject();
    dentro.insert(campo, valor);
    tudo.insert(m_escopo, dentro);
    gravarObjetoSalvo(CHAVE_MINIMAPA, tudo);
}

void TelaMapa::gravarPosicaoMinimapa(const QPoint& pos)
{
    if (m_escopo.isEmpty())
        return;
    // Both coordinates go in a single write, so the store does not end up with a new x beside an
    // old y.
    QJsonObject tudo = lerObjetoSalvo(CHAVE_MINIMAPA);
    QJsonObject dentro = tudo.value(m_escopo).toObject();
    dentro.insert(QStringLiteral("x"), pos.x());
    dentro.insert(QStringLiteral("y"), pos.y());
    tudo.insert(m_escopo, dentro);
    gravarObjetoSalvo(CHAVE_MINIMAPA, tudo);
}

void TelaMapa::esquecerPosicaoMinimapa()
{
    if (m_escopo.isEmpty())
        return;
    QJsonObject tudo = lerObjetoSalvo(CHAVE_MINIMAPA);
    QJsonObject dentro = tudo.value(m_escopo).toObject();
    // One leftover coordinate is enough to go on and clean up. The hidden flag in the same object
    // is kept.
    if (!dentro.contains(QStringLiteral("x")) && !dentro.contains(QStringLiteral("y")))
        return;
    dentro.remove(QStringLiteral("x"));
    dentro.remove(QStringLiteral("y"));
    tudo.insert(m_escopo, dentro);
    gravarObjetoSalvo(CHAVE_MINIMAPA, tudo);
}

// Sets the visibility directly instead of calling definirMinimapaVisivel, so loading a preference
// does not write it back.
void TelaMapa::carregarPreferenciaMinimapa()
{
    if (!m_minimapa)
        return;
    if (m_escopo.isEmpty()) {
        // With no scope there is nothing to read, but the current state is still announced so that
        // listeners match it.
        emit minimapaMudou(!m_minimapa->isHidden());
        return;
    }
    const QJsonObject dentro = lerObjetoSalvo(CHAVE_MINIMAPA).value(m_escopo).toObject();
    const QJsonValue x = dentro.value(QStringLiteral("x"));
    const QJsonValue y = dentro.value(QStringLiteral("y"));
    // A position is used only when both coordinates are numbers. It is handed over before the
    // minimap is shown.
    if (x.isDouble() && y.isDouble())
        m_minimapa->definirPosicaoLembrada(QPoint(x.toInt(), y.toInt()));
    const bool oculto = dentro.value(QStringLiteral("oculto")).toBool(false);
    m_minimapa->setVisible(!oculto);
    emit minimapaMudou(!oculto);
}

}
