// Os modos de edição da tela do mapa: quem pode entrar em cada um, o que um
// clique faz em cada modo e o cursor que mostra o modo.
#include <QPainter>
#include <QPixmap>

#include <cmath>

#include "mapa/apoiotelamapa.h"
#include "mapa/geometriamapa.h"
#include "mapa/telamapa.h"

namespace zarn {

using namespace apoiomapa;

// Runs the edit modes of the map screen. definirModoEdicao checks permission, resets the pending
// ends and the selection, and announces the result through modoEdicaoMudou; definirModoReligar
// enters Religar with the end that stays. tratarCliqueDeModo then turns clicks into request
// signals and changes no map data itself, while m_ligarOrigem and m_religarFica carry an end from
// one click to the next. cursorDoModo paints the pointer for the current mode. podeMover answers
// per node: podeEditarMapa allows any, otherwise networks are refused and the rest must be in the
// user's own set, by code.
bool TelaMapa::podeMover(const No& no) const
{
    if (podeEditarMapa)
        return true;
    if (no.ehRede)
        return false;
    return no.ehObjeto ? m_objetosProprios.contains(no.codigo) : m_proprios.contains(no.codigo);
}

void TelaMapa::definirModoEdicao(ModoEdicao modo, const QString& chaveInicial)
{
    // In the view of all networks podeEditarRedes alone decides the edit modes; inside a network,
    // podeEditarMapa or, except for Religar, a narrower permission is enough. Navegar is never
    // refused, so a mode can always be left.
    const bool raiz = m_redeAtual == VISTA_REDES;
    bool pode = true;
    switch (modo) {
    case Navegar:
        break;
    case InserirDispositivo:
        pode = raiz ? podeEditarRedes : (podeEditarMapa || m_podeCriar);
        break;
    case InserirObjeto:
        pode = raiz ? podeEditarRedes : (podeEditarMapa || m_podeCriarObjeto);
        break;
    case Ligar:
        pode = raiz ? podeEditarRedes : (podeEditarMapa || m_podeCriar || m_podeCriarObjeto);
        break;
    case Excluir:
        pode = raiz ? podeEditarRedes : (podeEditarMapa || m_podeExcluir || m_podeCriarObjeto);
        break;
    case Religar:
        pode = raiz ? podeEditarRedes : podeEditarMapa;
        break;
    }
    if (!pode) {
        // On refusal nothing has changed yet. The current mode is announced again so that a
        // listener already showing the requested one can return to it.
        emit modoEdicaoMudou(m_modo);
        return;
    }
    // Read before the fields are cleared below. It tells whether the selection was marking a
    // pending end: if so, returning to Navegar drops it; if not, an ordinary selection survives a
    // repeated Navegar.
    const bool tinhaPonta = !m_ligarOrigem.isEmpty() || !m_religarFica.isEmpty();
    m_modo = modo;
    m_ligarOrigem.clear();
    if (modo == Ligar && !chaveInicial.isEmpty()) {
        const No* no = mapaDaVista().no(chaveInicial);
        // The starting key counts only if its node exists, is in this view and is of the kind
        // linked here: networks in the root view, anything else inside a network. Otherwise Ligar
        // starts with no first end.
        if (no && noNaVista(*no) && no->ehRede == raiz)
            m_ligarOrigem = chaveInicial;
    }
    // Entering Religar through here keeps the end and the name already set.
    if (modo != Religar) {
        m_religarFica.clear();
        m_religarNomeQueSai.clear();
    }
    if (modo != Navegar) {
        if (!m_ligarOrigem.isEmpty())
            definirSelecao({m_ligarOrigem});
        else
            limparSelecao();
    } else if (tinhaPonta && !m_selecao.isEmpty()) {
        limparSelecao();
    }
    aplicarCursor(m_modoMover ? Qt::OpenHandCursor : Qt::ArrowCursor);
    update();
    emit modoEdicaoMudou(m_modo);
}

void TelaMapa::definirModoReligar(const QString& fica, const QString& nomeQueSai)
{
    if (!podeEditarMapa || m_redeAtual == VISTA_REDES) {
        emit aviso(tr("Religar é alterar o mapa — seu perfil só visualiza."));
        return;
    }
    m_modo = Religar;
    m_ligarOrigem.clear();
    m_religarFica = fica;
    m_religarNomeQueSai = nomeQueSai;
    definirSelecao({fica});
    aplicarCursor(m_modoMover ? Qt::OpenHandCursor : Qt::ArrowCursor);
    update();
    emit modoEdicaoMudou(Religar);
}

void TelaMapa::definirModoMover(bool ligado)
{
    m_modoMover = ligado;
    aplicarCursor(ligado ? Qt::OpenHandCursor : Qt::ArrowCursor);
    // An area selection under way is dropped when moving is switched on, and the repaint erases
    // its rectangle.
    if (ligado && m_gesto.eh(Gesto::SelecionandoArea)) {
        m_gesto.encerrar();
        update();
    }
    // Without a scope the setting lasts only in memory.
    if (m_escopo.isEmpty())
        return;
    // The saved object holds one flag per scope, so it is read, changed and written back whole;
    // writing just this key would lose the other scopes.
    QJsonObject tudo = lerObjetoSalvo(CHAVE_MOVER);
    tudo.insert(m_escopo, ligado);
    gravarObjetoSalvo(CHAVE_MOVER, tudo);
}

bool TelaMapa::tratarCliqueDeModo(const QPointF& mundo)
{
    // False means the click was not handled. In the other modes it is consumed, even when it only
    // produces a warning.
    if (m_modo == Navegar)
        return false;
    const bool raiz = m_redeAtual == VISTA_REDES;
    if (m_modo == InserirDispositivo || m_modo == InserirObjeto) {
        // Taken before definirModoEdicao resets m_modo. The mode ends before the signal goes out,
        // so one click asks for one insertion and the slot already sees Navegar.
        const bool objeto = m_modo == InserirObjeto;
        definirModoEdicao(Navegar, QString());
        emit insercaoPedida(objeto, mundo);
        return true;
    }
    const No* no = noSobCursor(mundo);
    if (m_modo == Ligar) {
        if (!no) {
            if (m_ligarOrigem.isEmpty())
                emit aviso(raiz ? tr("Modo Ligar: clique na rede A. Esc cancela.")
                                : tr("Modo Ligar: clique no primeiro item (dispositivo ou objeto). Esc cancela."));
            else
                emit aviso(raiz ? tr("Modo Ligar: clique na rede B. Esc cancela.")
                                : tr("Modo Ligar: clique no SEGUNDO item. Esc cancela."));
            return true;
        }
        if (no->ehRede != raiz) {
            emit aviso(raiz ? tr("Na vista de todas as redes o Ligar une REDES — clique num hexágono.")
                            : tr("Rede não é ponta de enlace: entre na rede (clique no hexágono) e ligue os dispositivos lá dentro."));
            return true;
        }
        // Copied because slots run by the signals below may change the map, which could leave the
        // pointer dangling.
        const No clicado = *no;
        if (m_ligarOrigem.isEmpty()) {
            m_ligarOrigem = clicado.chave;
            definirSelecao({clicado.chave});
            emit aviso(raiz ? tr("Ligar “%1” a: clique na outra rede (Esc cancela).").arg(clicado.nome)
                            : tr("Ligar “%1” a: clique no outro dispositivo ou objeto (Esc cancela).")
                                  .arg(clicado.nome));
            update();
            return true;
        }
        // Clicking the first end again undoes the choice but stays in Ligar, so a node is not
        // linked to itself.
        if (clicado.chave == m_ligarOrigem) {
            m_ligarOrigem.clear();
            limparSelecao();
            emit aviso(raiz ? tr("Modo Ligar: clique na rede A.")
                            : tr("Modo Ligar: clique no primeiro item (dispositivo ou objeto)."));
            update();
            return true;
        }
        // The origin is kept by key, not by pointer, since the map can change between the two
        // clicks. If it has gone, the clicked node takes its place.
        const No* origem = mapaDaVista().no(m_ligarOrigem);
        if (!origem || !noNaVista(*origem)) {
            m_ligarOrigem = clicado.chave;
            definirSelecao({clicado.chave});
            emit aviso(tr("O primeiro item saiu do mapa; “%1” virou o primeiro. Clique no segundo.")
                           .arg(clicado.nome));
            update();
            return true;
        }
        const No a = *origem;
        // Neither the mode nor m_ligarOrigem is reset here. Until something resets them, a click
        // on a third node asks to link it to the same origin.
        emit ligacaoPedida(a, clicado);
        return true;
    }
    if (m_modo == Excluir) {
        if (raiz) {
            if (const Enlace* e = enlaceSobCursor(mundo)) {
                const Enlace copia = *e;
                emit exclusaoEnlacePedida(copia);
            } else {
                emit aviso(tr("Modo excluir (raiz): clique num enlace ENTRE REDES para apagar."));
            }
            return true;
        }
        // The node wins over the link: links run from centre to centre beneath the cards, so
        // testing them first could delete a link when a card was clicked.
        if (no) {
            const No copia = *no;
            emit exclusaoNoPedida(copia);
        } else if (const Enlace* e = enlaceSobCursor(mundo)) {
            const Enlace copia = *e;
            emit exclusaoEnlacePedida(copia);
        } else {
            emit aviso(tr("Modo excluir: clique num enlace, objeto ou dispositivo para apagar."));
        }
        return true;
    }
    // Religar
    if (!no) {
        emit aviso(tr("Religar: clique no equipamento que entra no lugar de “%1” (Esc cancela).")
                       .arg(m_religarNomeQueSai));
    } else if (no->ehRede) {
        emit aviso(tr("Rede não é ponta de enlace — clique num dispositivo ou objeto."));
    } else if (no->chave == m_religarFica) {
        emit aviso(tr("“%1” é a ponta que FICA — clique no equipamento NOVO (Esc cancela).").arg(no->nome));
    } else {
        const No copia = *no;
        emit religacaoPedida(copia);
    }
    return true;
}

QCursor TelaMapa::cursorDoModo()
{
    double razao = devicePixelRatioF();
    // Written as a negation so that NaN, as well as zero and negative ratios, falls back to 1.
    if (!(razao > 0))
        razao = 1;
    // The painted cursor is reused while the mode and pixel ratio hold; the ratio is compared with
    // a tiny relative tolerance.
    if (m_cursorModoModo == m_modo && m_cursorModoRazao > 0
        && std::abs(m_cursorModoRazao - razao) <= 1e-12 * std::max(std::abs(razao), 1.0))
        return m_cursorModo;
    // The image covers 32 logical pixels: a ratio of 1.3 gives 41.6, rounded to 42 device pixels.
    // With the ratio set on the pixmap, the drawing coordinates below stay logical.
    QPixmap pm(static_cast<int>(std::lround(32 * razao)), static_cast<int>(std::lround(32 * razao)));
    pm.setDevicePixelRatio(razao);
    pm.fill(Qt::transparent);
    {
        // The enclosing block destroys the painter before the pixmap is handed to QCursor.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing, true);
        auto caneta = [](const QColor& c, double w, Qt::PenCapStyle cap) {
            return QPen(c, w, Qt::SolidLine, cap, Qt::BevelJoin);
        };
        const QColor branco220(255, 255, 255, 220);
        const QColor branco230(255, 255, 255, 230);
        // Each line is drawn twice, a wide translucent white under a thin dark one, so the cross
        // stands out on light and dark backgrounds.
        for (const auto& [cor, w] : {std::pair<QColor, double>{branco220, 3.4},
                                     std::pair<QColor, double>{QColor(0x14, 0x1d, 0x2a), 1.5}}) {
            p.setPen(caneta(cor, w, Qt::RoundCap));
            p.drawLine(QPointF(1.5, 9.5), QPointF(17.5, 9.5));
            p.drawLine(QPointF(9.5, 1.5), QPointF(9.5, 17.5));
        }
        const QRectF b(16.5, 16.5, 14, 14);
        // Stays invalid for Navegar and Religar, which therefore get the bare cross with no badge.
        QColor c;
        switch (m_modo) {
        case InserirDispositivo: c = QColor(0x2f, 0x6f, 0xd0); break;
        case InserirObjeto: c = QColor(0x2e, 0x9e, 0x6b); break;
        case Ligar: c = QColor(0xd9, 0x82, 0x1c); break;
        case Excluir: c = QColor(0xdc, 0x26, 0x26); break;
        default: break;
        }
        const QRectF lixeira(18.5, 20, 10, 10.5);
        p.setBrush(Qt::NoBrush);
        // The white outline goes first: under the 1.6 coloured pen, this 2.2 one shows 0.3 on each
        // side. Ligar paints its own halo further down.
        p.setPen(caneta(branco230, 2.2, Qt::SquareCap));
        if (m_modo == InserirDispositivo)
            p.drawRoundedRect(b, 3, 3);
        else if (m_modo == InserirObjeto)
            p.drawEllipse(b);
        else if (m_modo == Excluir)
            p.drawRoundedRect(lixeira, 2, 2);
        if (c.isValid()) {
            p.setPen(caneta(c, 1.6, Qt::SquareCap));
            p.setBrush(c.lighter(170));
        }
        switch (m_modo) {
        case InserirDispositivo:
            p.drawRoundedRect(b, 3, 3);
            p.setPen(caneta(c.darker(130), 1.4, Qt::SquareCap));
            p.drawLine(QPointF(19.5, 23.5), QPointF(27.5, 23.5));
            break;
        case InserirObjeto:
            p.drawEllipse(b);
            break;
        case Ligar:
            p.setPen(caneta(branco230, 4, Qt::RoundCap));
            p.drawLine(QPointF(19, 28), QPointF(28, 19));
            p.setPen(caneta(c, 2, Qt::RoundCap));
            p.drawLine(QPointF(19, 28), QPointF(28, 19));
            p.setBrush(c);
            p.setPen(caneta(branco230, 1.2, Qt::SquareCap));
            p.drawEllipse(QPointF(19, 28), 3, 3);
            p.drawEllipse(QPointF(28, 19), 3, 3);
            break;
        case Excluir:
            p.drawRoundedRect(lixeira, 2, 2);
            p.setPen(caneta(c, 1.8, Qt::RoundCap));
            p.drawLine(QPointF(17, 18.8), QPointF(30, 18.8));
            p.setPen(caneta(c.darker(120), 1.1, Qt::SquareCap));
            p.drawLine(QPointF(64.0 / 3, 22), QPointF(64.0 / 3, 29));
            p.drawLine(QPointF(151.0 / 6, 22), QPointF(151.0 / 6, 29));
            break;
        default:
            break;
        }
    }
    // The hot spot matches the cross, whose lines meet at 9.5, 9.5, the middle of logical pixel 9.
    // Moving one means moving the other.
    m_cursorModo = QCursor(pm, 9, 9);
    m_cursorModoModo = m_modo;
    m_cursorModoRazao = razao;
    return m_cursorModo;
}

}
