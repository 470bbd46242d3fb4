/*
 * Takes the server's answers about the map, keeps the latest map and live state, and passes them
 * on to whichever parts of the window exist. receberMapa and receberEstado store first and
 * distribute afterwards, because the summary and the bar are drawn from the stored copies rather
 * than from the arguments. A new map also settles the network selector, whose current row then
 * decides the view. Confirmations of link changes do not touch the stored map: they ask for a new
 * one, which comes back through receberMapa.
 */
#include "janela/respostasmapa.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>

#include "cadastros/telacadastros.h"
#include "janela/barramapa.h"
#include "janela/janelaprincipal.h"
#include "mapa/estadorede.h"
#include "mapa/telamapa.h"
#include "nucleo/clienteapi.h"
#include "nucleo/leitores.h"
#include "nucleo/leituras.h"

namespace zarn {

RespostasMapa::RespostasMapa(JanelaPrincipal& janela, ClienteApi* api) : m_janela(janela), m_api(api) {}

void RespostasMapa::mostrarStatus(const QString& texto, int ms)
{
    m_janela.statusBar()->showMessage(texto, ms);
}

void RespostasMapa::conectar()
{
    QObject::connect(m_api, &ClienteApi::prefsMapaSalvas, &m_janela, [this](const PrefsMapa& prefs) {
        if (TelaMapa* tela = m_janela.telaMapa())
            tela->definirPrefs(prefs);
        mostrarStatus(tr("Aparência do mapa salva (vale para o sistema todo)."), 6000);
    });
    QObject::connect(m_api, &ClienteApi::enlaceExcluido, &m_janela, [this](int, int amostrasApagadas) {
        // The stored map still holds the deleted link, so a new one is requested instead of
        // patching the copy kept here.
        m_api->buscarMapa();
        if (amostrasApagadas < 1)
            mostrarStatus(tr("Enlace excluído."), 12000);
        else
            mostrarStatus(tr("Enlace excluído — %1 amostra(s) de consumo foram apagadas com ele.").arg(amostrasApagadas),
                          12000);
    });
    QObject::connect(m_api, &ClienteApi::enlaceReligado, &m_janela, [this](int, int) {
        m_api->buscarMapa();
        mostrarStatus(tr("Ponta trocada — o histórico de consumo foi preservado."), 10000);
    });
}

void RespostasMapa::receberMapa(const Mapa& mapa)
{
    // Storing comes before the null test on the screen, so mapa() stays current even when the
    // profile has no map tab.
    m_mapa = mapa;
    if (TelaCadastros* cadastros = m_janela.telaCadastros())
        cadastros->mapa = mapa;
    TelaMapa* tela = m_janela.telaMapa();
    if (!tela)
        return;
    tela->definirDireitos(mapa.criar, mapa.excluir, mapa.proprios, mapa.criar_objeto, mapa.objetos_proprios);
    tela->definirPrefs(m_api->prefsMapa());
    // The selector must be filled before its current row is read below: on the first map this call
    // may also move it to the remembered network.
    atualizarComboRedes(mapa);
    tela->definirMapa(mapa);
    bool ok = false;
    QComboBox* combo = m_janela.comboRedes();
    // ok stays false when there is no selector, and becomes false when the current row holds no
    // integer. Both cases fall back to the default view instead of taking 0 as a network.
    const int vista = combo ? combo->currentData().toInt(&ok) : 0;
    tela->definirVista(ok ? vista : TelaMapa::VISTA_PADRAO);
    // These two come after definirVista because the summary asks the screen which network is open.
    // Called earlier, it would count the previous view.
    atualizarBarraParaVista();
    atualizarResumo();
}

void RespostasMapa::receberEstado(const QHash<QString, Estado>& porNo, const QHash<int, Enlace>& porEnlace)
{
    if (TelaMapa* tela = m_janela.telaMapa())
        tela->aplicarEstado(porNo, porEnlace);
    m_estado = porNo;
    const QHash<int, FichaDispositivo*>& fichas = m_janela.fichas();
    for (auto it = fichas.cbegin(); it != fichas.cend(); ++it) {
        // States are keyed by text and sheets by number, so device 42 is looked up as "42". A
        // sheet whose device is not in this answer keeps the state it already had.
        const auto e = porNo.constFind(QString::number(it.key()));
        if (it.value() && e != porNo.cend())
            it.value()->aplicarEstado(*e);
    }
    atualizarResumo();
    if (BarraMapa* barra = m_janela.barraMapa())
        barra->pintarStatus(m_mapa, m_estado);
    if (TelaCadastros* cadastros = m_janela.telaCadastros())
        cadastros->aplicarEstado(porNo);
}

void RespostasMapa::receberInventario(const QList<DispositivoCadastro>& lista)
{
    m_janela.mostrarStatusDeFundo(tr("%1 dispositivo(s) no inventário.").arg(lista.size()), 5000);
}

void RespostasMapa::falhar(const QString& mensagem)
{
    mostrarStatus(mensagem, 10000);
}

void RespostasMapa::atualizarResumo()
{
    QLabel* resumo = m_janela.rotuloResumo();
    if (!resumo)
        return;
    TelaMapa* tela = m_janela.telaMapa();
    // Without a map screen, or in the all-networks view, there is no single network to count, so
    // the totals of the whole map are shown instead.
    if (tela && tela->redeAtual() != TelaMapa::VISTA_REDES) {
        const ContagemEstados c = contarEstadosDaRede(m_mapa, m_estado, redeDosDispositivos(tela->redeAtual()));
        resumo->setText(tr("%1 online · %2 offline · %3 sem dado").arg(c.online).arg(c.offline).arg(c.semDado));
        return;
    }
    resumo->setText(tr("%1 rede(s) · %2 dispositivo(s)").arg(m_mapa.redes.size()).arg(contarDispositivos(m_mapa)));
}

void RespostasMapa::atualizarBarraParaVista()
{
    BarraMapa* barra = m_janela.barraMapa();
    if (!m_janela.telaMapa() || !barra)
        return;
    barra->adaptarParaVista(m_mapa);
}

void RespostasMapa::atualizarComboRedes(const Mapa& mapa)
{
    BarraMapa* barra = m_janela.barraMapa();
    if (!barra)
        return;
    barra->preencherRedes(mapa, m_estado);

    // Runs for the first map only; later refreshes must not pull the user back to the remembered
    // view. The screen is used here without a test because receberMapa returns earlier when it is
    // missing.
    if (!m_comboPreenchido) {
        m_comboPreenchido = true;
        QComboBox* combo = m_janela.comboRedes();
        const int r = m_janela.telaMapa()->vistaLembrada(-999);
        int alvo = TelaMapa::VISTA_REDES;
        // -999 is the default passed in to mean that nothing is remembered. A remembered 7 is used
        // only if the selector still has a row for 7; if that network is gone, the all-networks
        // view opens.
        if (r != -999 && r != 0 && combo->findData(r) >= 0)
            alvo = r;
        const int j = combo->findData(alvo);
        if (j >= 0 && j != combo->currentIndex())
            combo->setCurrentIndex(j);
    }
}

void RespostasMapa::salvarPosicaoNo(int codigo, bool ehObjeto, int x, int y)
{
    m_api->salvarPosicao(codigo, ehObjeto, x, y);
}

void RespostasMapa::salvarPosicaoRede(int codigo, int x, int y)
{
    if (m_api->sessao().pode(QStringLiteral("redes"), QStringLiteral("editar")))
        m_api->salvarPosicaoRede(codigo, x, y);
    else
        mostrarStatus(tr("Ligar ou desligar redes é alterar a topologia — seu perfil só visualiza as redes."), 8000);
}

void RespostasMapa::buscarConsumoHint(int enlaceCodigo)
{
    // The answer may arrive after the map tab is gone. QPointer turns null when the screen is
    // destroyed, so the callback can test for that, which a plain pointer would not allow.
    QPointer<TelaMapa> tela(m_janela.telaMapa());
    m_api->buscarApp(QStringLiteral("/consumo_dados.php?conexao=%1&horas=8").arg(enlaceCodigo),
                     [tela, enlaceCodigo](const QJsonObject& r) {
                         if (!tela)
                             return;
                         const QJsonObject series = lerObjeto(r.value(QStringLiteral("series")));
                         tela->entregarConsumoHint(
                             enlaceCodigo,
                             lerSerieDePontos(lerArray(series.value(QStringLiteral("entrada"))), QStringLiteral("ENTRADA")),
                             lerSerieDePontos(lerArray(series.value(QStringLiteral("saida"))), QStringLiteral("SAIDA")));
                     },
                     tr("carregar o consumo do enlace"), m_janela.telaMapa());
}

}
