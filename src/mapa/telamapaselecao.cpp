// Seleção da tela do mapa e os arranjos dela (empurrar, alinhar, distribuir,
// grade), com o relato das posições novas.
#include <algorithm>
#include <cmath>

#include "mapa/apoiotelamapa.h"
#include "mapa/arranjoselecao.h"
#include "mapa/geometriamapa.h"
#include "mapa/telamapa.h"

namespace zarn {

using namespace apoiomapa;

// Returns true only when there was something to clear, so clearing an empty selection emits no
// signal and causes no repaint.
bool TelaMapa::limparSelecao()
{
    if (m_selecao.isEmpty())
        return false;
    // Flushing here sends the move signals of a pending nudge before selecaoMudou announces the
    // new selection.
    descarregarEmpurroPendente();
    m_selecao.clear();
    emit selecaoMudou(0);
    update();
    return true;
}

// Stores the keys as they come, without checking that their nodes exist. The emitted count is the
// raw list size, so it can be higher than the number of keys selecionados() returns.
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
    // removeOne returns false when the key was absent, and that result decides between removing
    // and appending.
    if (!m_selecao.removeOne(chave))
        m_selecao << chave;
    emit selecaoMudou(static_cast<int>(m_selecao.size()));
}

// Filters on reading: keys whose node is gone or lies outside the current view are left out, but
// stay in m_selecao. The result keeps the selection order.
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
        // The overlap needs a positive area. A node spanning x from 0 to 100 is not picked by a
        // rectangle starting at x = 100, and a rectangle without width or height picks nothing.
        const QRectF inter = caixaNo(m.nos.at(i)).intersected(r);
        if (inter.width() > 0 && inter.height() > 0)
            chaves << m.nos.at(i).chave;
    }
    return chaves;
}

void TelaMapa::moverSelecao(double dx, double dy)
{
    if (!podeArranjar())
        return;
    const QStringList chaves = selecionados();
    if (chaves.isEmpty())
        return;
    Mapa& m = mapaDaVistaMut();
    std::vector<QPointF> cantos;
    for (const QString& c : chaves)
        if (const No* n = m.no(c))
            cantos.emplace_back(n->x, n->y);
    // One step is computed from all the corners and added to each node, instead of each node
    // getting its own, so the group moves as a block.
    const QPointF d = arranjo::passoDoGrupo(cantos, QPointF(dx, dy));
    // A step that comes out as zero leaves the timer alone, so nothing is scheduled for a nudge
    // that moved nothing.
    if (std::abs(d.x()) <= 1e-12 && std::abs(d.y()) <= 1e-12)
        return;
    // Guarda os nós empurrados: o relato vai com eles, não com a seleção da
    // hora em que o timer disparar.
    if (m_empurradosRede != m_redeAtual)
        m_empurrados.clear();
    // Ties the pending keys to the view they were moved in. gravarSelecaoAgendada compares this
    // value before it looks the keys up in the current view.
    m_empurradosRede = m_redeAtual;
    for (const QString& c : chaves)
        if (No* n = m.no(c)) {
            n->x = prenderMapa(n->x + d.x());
            n->y = prenderMapa(n->y + d.y());
            // Several nudges before the timer fires list a node once. Its position is read only at
            // report time, so the last one is sent.
            if (!m_empurrados.contains(c))
                m_empurrados << c;
        }
    invalidarGrade();
    update();
    // Starting a running timer restarts its interval, so a burst of nudges ends in one report.
    m_timerGravarSelecao.start();
}

void TelaMapa::gravarSelecaoAgendada()
{
    QStringList chaves;
    // The swap empties the pending list before any signal goes out, so a slot that leads back here
    // finds nothing to send twice. If the view has changed, the keys are dropped unreported.
    chaves.swap(m_empurrados);
    if (m_empurradosRede == m_redeAtual)
        gravarPosicoes(chaves);
}

// Does the work of the timer right away. Stopping it first keeps it from firing later for the same
// batch.
void TelaMapa::descarregarEmpurroPendente()
{
    if (!m_timerGravarSelecao.isActive())
        return;
    m_timerGravarSelecao.stop();
    gravarSelecaoAgendada();
}

// Reports through signals the positions already held in the map, so callers must update the nodes
// first. Keys without a node are skipped.
void TelaMapa::gravarPosicoes(const QStringList& chaves)
{
    const Mapa& m = mapaDaVista();
    for (const QString& chave : chaves) {
        const No* no = m.no(chave);
        if (!no)
            continue;
        const No c = *no;
        // Ordinary nodes pass podeMover one by one. Network nodes need podeEditarRedes and a
        // positive code, or no signal is emitted for them.
        if (!c.ehRede) {
            if (podeMover(c))
                emit noMovido(c.codigo, c.ehObjeto, arredondar(c.x), arredondar(c.y));
        } else if (podeEditarRedes && c.codigo > 0) {
            emit redeMovida(c.codigo, arredondar(c.x), arredondar(c.y));
        }
    }
}

bool TelaMapa::podeArranjar() const
{
    return m_redeAtual == VISTA_REDES ? podeEditarRedes : podeEditarMapa;
}

// The indices in resultado.ordem and resultado.posicoes refer to chaves, so this must be the same
// list, in the same order, that went to itensDoArranjo. Signals follow the order of
// resultado.ordem.
void TelaMapa::aplicarArranjo(const QStringList& chaves, const arranjo::Resultado& resultado)
{
    Mapa& m = mapaDaVistaMut();
    QStringList relato;
    relato.reserve(chaves.size());
    for (int i : resultado.ordem) {
        const QString& chave = chaves.at(i);
        const std::optional<QPointF>& p = resultado.posicoes[static_cast<size_t>(i)];
        No* n = m.no(chave);
        // An entry without a position leaves its node where it is, but its key still enters the
        // report.
        if (n && p) {
            n->x = p->x();
            n->y = p->y();
        }
        relato << chave;
    }
    invalidarGrade();
    update();
    gravarPosicoes(relato);
}

std::vector<arranjo::Item> TelaMapa::itensDoArranjo(const QStringList& chaves) const
{
    const Mapa& m = mapaDaVista();
    std::vector<arranjo::Item> itens;
    itens.reserve(static_cast<size_t>(chaves.size()));
    for (const QString& c : chaves) {
        arranjo::Item it;
        if (const No* n = m.no(c)) {
            it.temNo = true;
            it.caixa = caixaNo(*n);
        }
        // An item is added even when the key has no node, otherwise later items would shift and
        // item i would no longer match chaves[i].
        itens.push_back(it);
    }
    return itens;
}

void TelaMapa::alinharSelecao(const QString& como)
{
    const QStringList chaves = selecionados();
    if (!podeArranjar() || chaves.size() < 2)
        return;
    aplicarArranjo(chaves, arranjo::alinhar(itensDoArranjo(chaves), como));
}

void TelaMapa::distribuirSelecao(bool horizontal)
{
    const QStringList chaves = selecionados();
    // With only two nodes there is none in between to space out, hence the minimum of three.
    if (!podeArranjar() || chaves.size() < 3)
        return;
    aplicarArranjo(chaves, arranjo::distribuir(itensDoArranjo(chaves), horizontal));
}

void TelaMapa::organizarEmGrade()
{
    const QStringList chaves = selecionados();
    if (!podeArranjar() || chaves.size() < 2)
        return;
    aplicarArranjo(chaves, arranjo::organizarEmGrade(itensDoArranjo(chaves)));
}

}
