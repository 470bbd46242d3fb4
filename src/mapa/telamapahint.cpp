// O hint da tela do mapa: o cartão de um nó ou enlace sob o cursor e o
// consumo do enlace, pedido à janela e guardado por um tempo.
#include "mapa/apoiotelamapa.h"
#include "mapa/hintmapa.h"
#include "mapa/telamapa.h"
#include "nucleo/auxiliares.h"

namespace zarn {

using namespace apoiomapa;

// Picks what the hint card shows for a cursor position and fills it. atualizarHint tests for a
// node first and then for a monitored link, handing the winner to montarHintNo or
// montarHintEnlace; with neither, the card is hidden. m_hintEnlace holds the code of the link on
// display, or -1. Consumption arrives asynchronously: montarHintEnlace emits consumoHintPedido,
// and the answer enters through entregarConsumoHint, which stores it and draws it only if that
// link's card is still up.
void TelaMapa::atualizarHint(const QPointF& pontoNaTela)
{
    if (m_modo != Navegar) {
        m_hint->hide();
        m_hintEnlace = -1;
        return;
    }
    const QPointF mundo = paraMundo(pontoNaTela);
    if (const No* no = noSobCursor(mundo)) {
        m_hintEnlace = -1;
        montarHintNo(*no, pontoNaTela);
        return;
    }
    if (m_redeAtual != VISTA_REDES) {
        const Enlace* e = enlaceSobCursor(mundo);
        if (e && e->monitorar) {
            // Built only when the link changes, so moving along one link neither rebuilds nor
            // repositions its card. Node cards, in contrast, are rebuilt on each call.
            if (e->codigo != m_hintEnlace) {
                m_hintEnlace = e->codigo;
                montarHintEnlace(*e, pontoNaTela);
            }
            return;
        }
    }
    m_hint->hide();
    m_hintEnlace = -1;
}

void TelaMapa::montarHintNo(const No& no, const QPointF& pontoNaTela)
{
    auto textoStatus = [](const QString& chave) {
        if (chave == QLatin1String("offline"))
            return tr("Offline");
        if (chave == QLatin1String("online"))
            return tr("Online");
        return tr("Sem dado");
    };
    QList<HintMapa::Linha> linhas;
    if (no.ehRede) {
        // Codes below 1 collapse to 0: a network node with code -3 gets the status of network 0
        // and counts the devices whose rede is 0.
        const int codigo = no.codigo < 1 ? 0 : no.codigo;
        for (const Rede& r : m_mapa.redes)
            if (r.codigo == no.codigo) {
                if (!r.cidade.isEmpty())
                    linhas.append({tr("Cidade"), r.cidade, QString()});
                break;
            }
        const QString st = statusAgregadoDaRede(codigo, nullptr);
        linhas.append({tr("Status"), textoStatus(st), st});
        int total = 0;
        for (const No& n : m_mapa.nos)
            if (!n.ehRede && n.rede == codigo)
                ++total;
        linhas.append({tr("Dispositivos"), QString::number(total), QString()});
        m_hint->mostrar(no.nome, tr("Rede"), linhas);
    } else if (no.ehObjeto) {
        m_hint->mostrar(no.nome, no.exibir_nome ? tr("Objeto") : tr("Objeto · nome oculto no mapa"), linhas);
    } else {
        const auto it = m_estados.constFind(no.chave);
        const bool temEstado = it != m_estados.constEnd();
        // A node missing from m_estados and one with an empty status read the same here.
        const QString st = temEstado && !it->status.isEmpty() ? it->status : QStringLiteral("sem_dado");
        linhas.append({tr("Status"), textoStatus(st), st});
        if (temEstado) {
            // Negative readings get no row, while 0 does. Six significant digits are kept, so
            // 12.3456789 shows as 12.3457.
            if (it->cpu >= 0)
                linhas.append({tr("CPU"), QStringLiteral("%1 %").arg(QString::number(it->cpu, 'g', 6)), QString()});
            if (it->latencia >= 0)
                linhas.append({tr("Latência"), QStringLiteral("%1 ms").arg(QString::number(it->latencia, 'g', 6)),
                               QString()});
        }
        m_hint->mostrar(no.nome, segundaLinha(no), linhas);
    }
    m_hint->posicionar(pontoNaTela);
}

void TelaMapa::montarHintEnlace(const Enlace& enlace, const QPointF& pontoNaTela)
{
    const Mapa& m = mapaDaVista();
    const No* a = m.no(enlace.origem);
    const No* b = m.no(enlace.destino);
    const QString traco = QStringLiteral("—");
    const QString titulo = QStringLiteral("%1  →  %2").arg(a ? a->nome : traco, b ? b->nome : traco);
    const QString sub = enlace.if_nome.isEmpty() ? tr("Enlace monitorado") : tr("Interface %1").arg(enlace.if_nome);
    const QList<HintMapa::Linha> linhas{
        {QStringLiteral("RX ↓"), enlace.entrada_bps < 0 ? traco : humanoBps(enlace.entrada_bps), QString()},
        {QStringLiteral("TX ↑"), enlace.saida_bps < 0 ? traco : humanoBps(enlace.saida_bps), QString()},
    };
    const qint64 agora = m_relogioAnimacao.elapsed();
    const auto guardado = m_consumoGuardado.constFind(enlace.codigo);
    // Both times come from m_relogioAnimacao, so they can be subtracted. A series stored at 5000
    // ms is fresh up to 34999 and stale at 35000.
    const bool fresco = guardado != m_consumoGuardado.constEnd() && agora - guardado->recebidoEm < 30000;
    const QString legenda = tr("Consumo · últimas 8h");
    m_hint->mostrarComGrafico(titulo, sub, linhas, fresco ? legenda : tr("Carregando consumo…"));
    m_hint->posicionar(pontoNaTela);
    if (fresco) {
        m_hint->definirGrafico(guardado->temposEntrada, guardado->valoresEntrada, guardado->temposSaida,
                               guardado->valoresSaida, legenda);
        return;
    }
    const auto pedido = m_consumoPedido.constFind(enlace.codigo);
    // A pending request is not repeated for 10 s: asked at 2000, it still blocks at 12000 and no
    // longer at 12001.
    if (pedido != m_consumoPedido.constEnd() && *pedido >= 0 && agora - *pedido <= 10000)
        return;
    // Marked before the emit, because a slot that answers at once removes the mark in
    // entregarConsumoHint; inserting afterwards would leave a stale one.
    m_consumoPedido.insert(enlace.codigo, agora);
    emit consumoHintPedido(enlace.codigo);
}

void TelaMapa::entregarConsumoHint(int codigo, const SerieMetrica& entrada, const SerieMetrica& saida)
{
    ConsumoHint c;
    c.recebidoEm = m_relogioAnimacao.elapsed();
    c.temposEntrada = entrada.tempos;
    c.valoresEntrada = entrada.valores;
    c.temposSaida = saida.tempos;
    c.valoresSaida = saida.valores;
    m_consumoGuardado.insert(codigo, c);
    m_consumoPedido.remove(codigo);
    // The answer may come after the cursor has moved on, so it must not be drawn on another card.
    // It stays stored for the next hover.
    if (m_hintEnlace == codigo && m_hint->isVisible())
        m_hint->definirGrafico(c.temposEntrada, c.valoresEntrada, c.temposSaida, c.valoresSaida,
                               tr("Consumo · últimas 8h"));
}

}
