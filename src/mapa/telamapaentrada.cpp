// Mouse e teclado da tela do mapa: o que está sob o cursor, o começo e o fim
// de cada gesto, a roda e os atalhos.
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

#include "mapa/apoiotelamapa.h"
#include "mapa/arranjoselecao.h"
#include "mapa/geometriamapa.h"
#include "mapa/hintmapa.h"
#include "mapa/telamapa.h"

namespace zarn {

using namespace apoiomapa;

// Turns mouse and keyboard events over the map into gestures, selection changes and signals for
// the rest of the program. A press decides what m_gesto becomes (pan, node drag or selection
// band), each move updates that gesture from the values stored at the press, and the release ends
// it and decides whether it was a click or a drag. Screen points go through paraMundo() before any
// search for a node or link, and nodes are tried before links. Dragging writes positions straight
// into the map; they are announced or saved only at the release.
const No* TelaMapa::noSobCursor(const QPointF& mundo) const
{
    // Mesmo resultado de noEm com o filtro da vista (o de cima ganha), mas só
    // com os nós da célula do ponto.
    std::vector<int> nos;
    std::vector<int> enlaces;
    candidatos(QRectF(mundo, QSizeF(0, 0)), nos, enlaces);
    const Mapa& m = mapaDaVista();
    for (auto it = nos.rbegin(); it != nos.rend(); ++it)
        if (caixaNo(m.nos.at(*it)).contains(mundo))
            return &m.nos.at(*it);
    return nullptr;
}

// Measures the distance from the point to the centre line of each candidate link and keeps the
// nearest one within the tolerance. On a tie the first candidate stays, because the comparison is
// strict. The pointer returned points into the map, so callers copy the link before emitting.
const Enlace* TelaMapa::enlaceSobCursor(const QPointF& mundo) const
{
    std::vector<int> nos;
    std::vector<int> enlaces;
    candidatos(QRectF(mundo, QSizeF(0, 0)), nos, enlaces);
    if (enlaces.empty())
        return nullptr;
    // Ten screen pixels converted to map units, capped at 14. At scale 2 the reach is 5 units, at
    // scale 1 it is 10, and at scale 0.5 the 20 units become 14. The lower bound on the scale
    // avoids a division by zero.
    const double tol = std::min(10 / std::max(m_escala, 0.0001), 14.0);
    const Mapa& m = mapaDaVista();
    const MembrosDaVista& ix = membros();
    const Enlace* melhor = nullptr;
    double melhorD = std::numeric_limits<double>::infinity();
    for (int k : enlaces) {
        const EnlaceDaVista& e = ix.enlaces[static_cast<size_t>(k)];
        const double d = distanciaAoEnlace(mundo, centroNo(m.nos.at(e.a)), centroNo(m.nos.at(e.b)));
        if (d < melhorD && d <= tol) {
            melhorD = d;
            melhor = &m.enlaces.at(e.i);
        }
    }
    return melhor;
}

void TelaMapa::abrirRede(const No& no)
{
    // Set before the signal: if this click is the first half of a double click, the second half
    // must not open whatever lies under the cursor by then.
    m_ignorarDuploClique = true;
    emit redeAberta(no.codigo > 0 ? no.codigo : VISTA_SEM_REDE);
}

// The order of the tests is the priority: context menu, pan, edit mode click, then selection and
// dragging. The flags left by the previous click are cleared first, so that an old one cannot
// affect this click.
void TelaMapa::mousePressEvent(QMouseEvent* evento)
{
    m_hint->hide();
    m_hintEnlace = -1;
    m_ignorarSoltura = false;
    m_redePressionada.clear();
    m_ignorarDuploClique = false;
    const QPointF ponto = evento->position();
    const QPointF mundo = paraMundo(ponto);
    const QPoint tela = evento->globalPosition().toPoint();

    if (evento->button() == Qt::RightButton) {
        if (const No* no = noSobCursor(mundo)) {
            // A copy, because a slot connected directly runs inside the emit and may change the
            // map, which would leave the pointer dangling.
            const No copia = *no;
            if (m_selecao.size() > 1 && m_selecao.contains(copia.chave))
                emit menuSelecaoPedido(copia, static_cast<int>(m_selecao.size()), tela);
            else
                emit menuNoPedido(copia, tela);
        } else if (const Enlace* e = enlaceSobCursor(mundo)) {
            const Enlace copia = *e;
            emit menuEnlacePedido(copia, tela);
        } else {
            emit menuFundoPedido(mundo, tela);
        }
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // Stores the cursor and the offset of the start; each move recomputes the offset from these
    // two, so rounding does not add up.
    auto iniciarPan = [&]() {
        m_gesto.encerrar();
        m_gesto.tipo = Gesto::ArrastandoVista;
        m_gesto.inicioVista = ponto;
        m_gesto.deslocamentoInicial = m_deslocamento;
        setCursor(Qt::ClosedHandCursor);
    };
    // Comes before the mode and the selection, so the view can be panned in the middle of an edit,
    // even with the cursor over a node.
    if (evento->button() == Qt::MiddleButton || m_espacoPressionado) {
        iniciarPan();
        return;
    }
    if (evento->button() != Qt::LeftButton)
        return;
    if (tratarCliqueDeModo(mundo))
        return;
    const bool acumula = evento->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier);
    const No* no = noSobCursor(mundo);
    if (!no) {
        if (m_modoMover) {
            iniciarPan();
            return;
        }
        // A plain click on the background also starts as a band. Only the release, by the distance
        // covered, tells a band from a click on a link or on nothing.
        m_gesto.encerrar();
        m_gesto.tipo = Gesto::SelecionandoArea;
        m_gesto.areaInicio = ponto;
        m_gesto.areaFim = ponto;
        m_gesto.areaAcumula = acumula;
        m_gesto.selecaoAntesDaArea = acumula ? m_selecao : QStringList();
        setCursor(Qt::CrossCursor);
        return;
    }
    const No alvo = *no;
    // With a modifier the click only toggles the node in the selection; no drag starts and no
    // network is marked to open.
    if (acumula) {
        alternarSelecao(alvo.chave);
        update();
        return;
    }
    if (!alvo.ehRede && !podeMover(alvo))
        return;
    // A node already selected keeps the whole selection, otherwise pressing one of the group would
    // undo the group before it could be dragged.
    if (!m_selecao.contains(alvo.chave))
        definirSelecao({alvo.chave});
    m_pontoPressionado = ponto;
    // Marks the network as a candidate to open at the release. This comes before the drag test
    // because a network that cannot be dragged still opens with a click.
    if (alvo.ehRede)
        m_redePressionada = alvo.chave;
    const bool arrastavel = alvo.ehRede ? podeEditarRedes : podeMover(alvo);
    if (!arrastavel)
        return;
    m_gesto.encerrar();
    m_gesto.tipo = Gesto::ArrastandoNos;
    m_gesto.noArrastado = alvo.chave;
    // The distance from the node's origin to the point grabbed, so the node does not jump to the
    // cursor. Grabbing at (105, 52) a node at (100, 50) stores (5, 2); with the cursor at (125,
    // 52) the target is (120, 50).
    m_gesto.pega = mundo - QPointF(alvo.x, alvo.y);
    m_gesto.emGrupo = podeEditarMapa && m_selecao.size() > 1;
    // Starting positions of the whole group, by key. Keys that are not in the map of this view are
    // left out and do not move.
    if (m_gesto.emGrupo) {
        const Mapa& m = mapaDaVista();
        for (const QString& chave : std::as_const(m_selecao))
            if (const No* n = m.no(chave))
                m_gesto.posicoesIniciais.insert(chave, QPointF(n->x, n->y));
    }
    setCursor(Qt::ClosedHandCursor);
}

void TelaMapa::mouseMoveEvent(QMouseEvent* evento)
{
    const QPointF ponto = evento->position();
    if (m_gesto.eh(Gesto::ArrastandoVista)) {
        m_hint->hide();
        m_hintEnlace = -1;
        m_deslocamento = m_gesto.deslocamentoInicial + (ponto - m_gesto.inicioVista);
        update();
        return;
    }
    if (m_gesto.eh(Gesto::ArrastandoNos)) {
        m_hint->hide();
        m_hintEnlace = -1;
        Mapa& m = mapaDaVistaMut();
        No* no = m.no(m_gesto.noArrastado);
        if (!no)
            return;
        // Up to 4 pixels from the press it is still a click: (3, 2) is about 3.6 and moves
        // nothing, (4, 1) is about 4.1 and starts the drag. Once moved, the test no longer
        // applies, so the node can return close to where it began.
        if (!m_gesto.moveu) {
            const QPointF d = ponto - m_pontoPressionado;
            if (std::hypot(d.x(), d.y()) <= 4)
                return;
        }
        // Taken before the positions change: the update needs both the place the nodes leave and
        // the one they reach.
        const QRect antes = retanguloDoArrasto();
        const QPointF alvo = paraMundo(ponto) - m_gesto.pega;
        if (m_gesto.emGrupo) {
            const QPointF s = m_gesto.posicoesIniciais.value(m_gesto.noArrastado, QPointF(no->x, no->y));
            const std::vector<QPointF> cantos(m_gesto.posicoesIniciais.cbegin(), m_gesto.posicoesIniciais.cend());
            // One step for the whole group, added to the starting positions, keeps the distances
            // between the nodes. With a step of (20, 0), a node that began at (300, 80) goes to
            // (320, 80), however many moves came before.
            const QPointF d = arranjo::passoDoGrupo(cantos, alvo - s);
            for (auto it = m_gesto.posicoesIniciais.cbegin(); it != m_gesto.posicoesIniciais.cend(); ++it)
                if (No* n = m.no(it.key())) {
                    n->x = it->x() + d.x();
                    n->y = it->y() + d.y();
                }
        } else {
            no->x = prenderMapa(alvo.x());
            no->y = prenderMapa(alvo.y());
        }
        // O índice espacial só é refeito na soltura: durante o arrasto o
        // quadro sai das camadas sem os nós que se movem, e nada mais
        // consulta as posições deles.
        m_gesto.moveu = true;
        // No primeiro passo (o quadro de repouso vira o do gesto) 'antes' já é
        // a tela toda: retanguloDoArrasto só se estreita depois de mover.
        update(antes | retanguloDoArrasto());
        return;
    }
    if (m_gesto.eh(Gesto::SelecionandoArea)) {
        m_hint->hide();
        m_hintEnlace = -1;
        m_gesto.areaFim = ponto;
        update();
        return;
    }
    const QPointF mundo = paraMundo(ponto);
    if (noSobCursor(mundo) || enlaceSobCursor(mundo))
        aplicarCursor(Qt::PointingHandCursor);
    else if (m_modoMover || m_espacoPressionado)
        aplicarCursor(Qt::OpenHandCursor);
    else
        aplicarCursor(Qt::CrossCursor);
    atualizarHint(ponto);
}

// Finishes the gesture in progress. What is needed from m_gesto is copied before encerrar(), and
// nodes are looked up again by key.
void TelaMapa::mouseReleaseEvent(QMouseEvent* evento)
{
    aplicarCursor(Qt::ArrowCursor);
    const QPointF ponto = evento->position();
    const QPointF mundo = paraMundo(ponto);
    // The second release of a double click, already dealt with in mouseDoubleClickEvent.
    if (m_ignorarSoltura) {
        m_ignorarSoltura = false;
        return;
    }
    if (m_gesto.eh(Gesto::ArrastandoNos)) {
        const QString chave = m_gesto.noArrastado;
        const bool grupo = m_gesto.emGrupo;
        const bool moveu = m_gesto.moveu;
        m_gesto.encerrar();
        if (moveu)
            invalidarGrade();
        update();
        const No* achado = mapaDaVista().no(chave);
        if (!achado)
            return;
        const No no = *achado;
        // A drag cancels the opening of the network. A group is saved in one call; a single node
        // emits its rounded position, and a network does so only with a positive code.
        if (moveu) {
            m_redePressionada.clear();
            if (grupo)
                gravarPosicoes(m_selecao);
            else if (!no.ehRede)
                emit noMovido(no.codigo, no.ehObjeto, arredondar(no.x), arredondar(no.y));
            else if (no.codigo > 0)
                emit redeMovida(no.codigo, arredondar(no.x), arredondar(no.y));
        } else if (no.ehRede && no.chave == m_redePressionada) {
            m_redePressionada.clear();
            abrirRede(no);
        }
        return;
    }
    // The network was pressed but could not be dragged. It opens only if the release falls on the
    // same network, so sliding off it gives up the click.
    if (!m_redePressionada.isEmpty()) {
        const QString chave = m_redePressionada;
        m_redePressionada.clear();
        const No* no = noSobCursor(mundo);
        if (no && no->ehRede && no->chave == chave) {
            const No copia = *no;
            abrirRede(copia);
        }
        return;
    }
    if (m_gesto.eh(Gesto::ArrastandoVista)) {
        const QPointF inicial = m_gesto.deslocamentoInicial;
        m_gesto.encerrar();
        update();
        // A pan that ends where it began does not schedule a save of the view.
        if (!quaseIgual(m_deslocamento.x(), inicial.x()) || !quaseIgual(m_deslocamento.y(), inicial.y()))
            agendarSalvarVista();
        return;
    }
    if (m_gesto.eh(Gesto::SelecionandoArea)) {
        const EstadoGesto area = m_gesto;
        m_gesto.encerrar();
        const QPointF d = area.areaFim - area.areaInicio;
        // More than 4 pixels on either axis makes it a band, so a thin horizontal or vertical
        // stroke counts too.
        if (std::abs(d.x()) > 4 || std::abs(d.y()) > 4) {
            // The corners are put in order, since the band may be drawn in any direction: from
            // (200, 150) to (80, 40) it runs from (80, 40) to (200, 150).
            const QRectF banda(paraMundo(QPointF(std::min(area.areaInicio.x(), area.areaFim.x()),
                                                 std::min(area.areaInicio.y(), area.areaFim.y()))),
                               paraMundo(QPointF(std::max(area.areaInicio.x(), area.areaFim.x()),
                                                 std::max(area.areaInicio.y(), area.areaFim.y()))));
            const QStringList chaves = nosNoRetangulo(banda);
            if (area.areaAcumula) {
                // Joins the band to the selection held at the press, without repeats: A, B with a
                // band over B, C gives A, B, C.
                QStringList nova = area.selecaoAntesDaArea;
                for (const QString& c : chaves)
                    if (!nova.contains(c))
                        nova << c;
                definirSelecao(nova);
            } else {
                definirSelecao(chaves);
            }
        } else if (const Enlace* e = enlaceSobCursor(mundo)) {
            // A short click on a link opens it and leaves the selection as it was.
            const Enlace copia = *e;
            update();
            emit enlaceAberto(copia);
            return;
        } else if (!area.areaAcumula) {
            limparSelecao();
        }
        update();
        return;
    }
    if (evento->button() == Qt::LeftButton && !noSobCursor(mundo)) {
        if (const Enlace* e = enlaceSobCursor(mundo)) {
            const Enlace copia = *e;
            emit enlaceAberto(copia);
        }
    }
}

void TelaMapa::mouseDoubleClickEvent(QMouseEvent* evento)
{
    // Qt delivers the second press here instead of in mousePressEvent, and one more release still
    // follows; without this flag that release would be handled as another click.
    m_ignorarSoltura = true;
    if (m_ignorarDuploClique) {
        m_ignorarDuploClique = false;
        return;
    }
    const No* no = noSobCursor(paraMundo(evento->position()));
    if (!no)
        return;
    const No copia = *no;
    if (copia.ehRede)
        emit redeAberta(copia.codigo > 0 ? copia.codigo : VISTA_SEM_REDE);
    else
        emit noAberto(copia);
}

void TelaMapa::wheelEvent(QWheelEvent* evento)
{
    // Qt gives 120 per notch of a common wheel: one notch forward multiplies by 1.1, two by 1.21,
    // and one back divides by 1.1. A purely horizontal turn gives a factor of 1.
    const double fator = std::pow(1.1, evento->angleDelta().y() / 120.0);
    aplicarTransformacao(transformacao().aproximada(fator, evento->position()));
    // Each turn restarts the timer that ends the wheel gesture. During a drag or a band, the
    // gesture in progress stays in charge.
    iniciarRoda();
    update();
    agendarSalvarVista();
}

void TelaMapa::keyPressEvent(QKeyEvent* evento)
{
    const int tecla = evento->key();
    if (tecla == Qt::Key_Escape) {
        // Escape works in stages: outside Navegar it leaves the mode and keeps the selection alone
        // here; in Navegar it clears the selection, and with nothing selected the key goes on to
        // QWidget.
        if (m_modo == Navegar) {
            if (!m_selecao.isEmpty()) {
                limparSelecao();
                return;
            }
            QWidget::keyPressEvent(evento);
            return;
        }
        definirModoEdicao(Navegar, QString());
        emit aviso(tr("Modo cancelado."));
        return;
    }
    if (tecla == Qt::Key_Space && !evento->isAutoRepeat()) {
        m_espacoPressionado = true;
        setCursor(Qt::OpenHandCursor);
        return;
    }
    if (evento->matches(QKeySequence::SelectAll)) {
        selecionarTudo();
        return;
    }
    if (tecla == Qt::Key_Delete || tecla == Qt::Key_Backspace) {
        // Only asks for the deletion; whoever receives the signal carries it out. With nothing
        // selected the key follows the normal path.
        const QStringList chaves = selecionados();
        if (!chaves.isEmpty()) {
            emit exclusaoPedida(chaves);
            return;
        }
    }
    // Arrows move by 1, or by 10 with Shift: Shift and Left call moverSelecao(-10, 0).
    const double s = (evento->modifiers() & Qt::ShiftModifier) ? 10 : 1;
    switch (tecla) {
    case Qt::Key_Left: moverSelecao(-s, 0); return;
    case Qt::Key_Up: moverSelecao(0, -s); return;
    case Qt::Key_Right: moverSelecao(s, 0); return;
    case Qt::Key_Down: moverSelecao(0, s); return;
    default: break;
    }
    QWidget::keyPressEvent(evento);
}

void TelaMapa::keyReleaseEvent(QKeyEvent* evento)
{
    // Holding a key down also produces automatic releases; without this test the pan by space
    // would switch off while the key is still pressed.
    if (evento->key() == Qt::Key_Space && !evento->isAutoRepeat()) {
        m_espacoPressionado = false;
        aplicarCursor(m_modoMover ? Qt::OpenHandCursor : Qt::ArrowCursor);
        return;
    }
    QWidget::keyReleaseEvent(evento);
}

void TelaMapa::focusOutEvent(QFocusEvent* evento)
{
    // The release of the space bar goes to whoever has the focus by then, so the flag is cleared
    // here; otherwise the next click would pan the view.
    m_espacoPressionado = false;
    if (!m_modoMover)
        aplicarCursor(Qt::ArrowCursor);
    QWidget::focusOutEvent(evento);
}

void TelaMapa::leaveEvent(QEvent* evento)
{
    // Outside the widget no more hover moves arrive to update the hint, and it would stay on the
    // screen.
    m_hint->hide();
    m_hintEnlace = -1;
    QWidget::leaveEvent(evento);
}

}
