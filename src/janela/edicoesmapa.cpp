/*
 * Carries out the editing actions of the map page: create, delete, copy and paste, device commands
 * and appearance. Each action first checks permission or view and explains a refusal in the status
 * bar, then opens a dialog or sends a request through ClienteApi. The map is not edited locally:
 * after a successful change buscarMapa fetches it again, and only appearance previews go straight
 * to TelaMapa. The state kept between calls is the copied node, which copiarNo stores and colarNo
 * reads. The window's screens may be null, so they are tested before use.
 */
#include "janela/edicoesmapa.h"

#include <QComboBox>
#include <QJsonObject>
#include <QStatusBar>
#include <cmath>
#include <memory>

#include "cadastros/telacadastros.h"
#include "dialogos/dialogoaparenciano.h"
#include "dialogos/dialogoaparenciarede.h"
#include "dialogos/dialogocomando.h"
#include "dialogos/dialogograficosanimacoes.h"
#include "janela/janelaprincipal.h"
#include "mapa/geometriamapa.h"
#include "mapa/telamapa.h"
#include "nucleo/clienteapi.h"
#include "nucleo/leituras.h"

namespace zarn {

namespace {

// Arredonda metade para longe do zero e prende na faixa do mapa.
int coordenadaDoMapa(double v)
{
    // For example 12.5 becomes 13 and -2.5 becomes -3, which the next line raises to 0. The clamp
    // is applied while the value is still a double, so a far-off point cannot overflow the
    // conversion to int.
    const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    return int(qBound(0.0, r, double(LIMITE_COORDENADA_MAPA)));
}

}

EdicoesMapa::EdicoesMapa(JanelaPrincipal& janela, ClienteApi* api) : m_janela(janela), m_api(api) {}

void EdicoesMapa::mostrarStatus(const QString& texto, int ms)
{
    m_janela.statusBar()->showMessage(texto, ms);
}

void EdicoesMapa::criarNoEm(bool objeto, const QPointF& mundo)
{
    if (!m_janela.telaCadastros()) {
        mostrarStatus(tr("Cadastro indisponível para o seu perfil."), 8000);
        return;
    }
    // In this view the items are networks, so there is no current network to register the new item
    // in.
    if (m_janela.telaMapa() && m_janela.telaMapa()->redeAtual() == TelaMapa::VISTA_REDES) {
        mostrarStatus(tr("Na vista “Todas as redes” os itens são redes: entre numa rede (ou no grupo “Sem rede”) para cadastrar ali."),
                      10000);
        return;
    }
    const int x = coordenadaDoMapa(mundo.x());
    const int y = coordenadaDoMapa(mundo.y());
    // A negative view code is not a registered network and becomes 0, as does the absence of the
    // map screen.
    const int rede = m_janela.telaMapa() ? qMax(0, m_janela.telaMapa()->redeAtual()) : 0;
    if (objeto)
        m_janela.telaCadastros()->novoObjetoEm(x, y, rede);
    else
        m_janela.telaCadastros()->novoDispositivoEm(x, y, rede);
}

// Also the path for a selection that comes down to one item. The permission is checked again here
// because the menu calls and the selection both end in this method.
void EdicoesMapa::excluirNo(const No& no)
{
    if (!m_janela.podeExcluirNo(no)) {
        mostrarStatus(m_janela.motivoExcluirNo(no), 8000);
        return;
    }
    if (no.ehObjeto) {
        if (!confirmarExclusaoNoMapa(&m_janela, tr("Excluir objeto"),
                                     tr("Deseja mesmo excluir o objeto “%1”? Os links ligados a ele também saem.").arg(no.nome),
                                     tr("Excluir")))
            return;
        // The callback takes its own copy of the node, since the reference may no longer be valid
        // when the answer arrives.
        m_api->enviarApp(QStringLiteral("/objeto_excluir.php"), QJsonObject{{QStringLiteral("codigo"), no.codigo}},
                         [this, no](const QJsonObject&) {
                             mostrarStatus(tr("Objeto “%1” excluído.").arg(no.nome), 8000);
                             m_api->buscarMapa();
                         },
                         tr("excluir o objeto"));
        return;
    }
    // A device takes two requests: the first asks what would be lost, and its success callback
    // asks for confirmation and sends the deletion. If the first fails, nothing is deleted,
    // because the user could not be told the cost.
    m_api->buscarApp(QStringLiteral("/dispositivo_perda.php?codigo=%1").arg(no.codigo), [this, no](const QJsonObject& r) {
        const QJsonObject perda = lerObjeto(r.value(QStringLiteral("perda")));
        const int metricas = lerInteiro(perda.value(QStringLiteral("metricas")), 0);
        const int enlaces = lerInteiro(perda.value(QStringLiteral("enlaces")), 0);
        const int consumo = lerInteiro(perda.value(QStringLiteral("consumo")), 0);
        // Tudo num passo só: um nome com "%2" não vira número.
        const QString texto =
            tr("Deseja mesmo excluir “%1”? Remove o dispositivo, os links e todo o histórico dele. Não dá para desfazer.\n\nIsto apaga:\n• %2 amostra(s) de métrica (CPU, memória, latência)\n• %3 enlace(s) do mapa\n• %4 amostra(s) de consumo dos enlaces")
                .arg(no.nome, QString::number(metricas), QString::number(enlaces), QString::number(consumo));
        if (!confirmarExclusaoNoMapa(&m_janela, tr("Excluir dispositivo"), texto, tr("Excluir")))
            return;
        m_api->enviarApp(QStringLiteral("/dispositivo_excluir.php"), QJsonObject{{QStringLiteral("codigo"), no.codigo}},
                         [this, no](const QJsonObject&) {
                             mostrarStatus(tr("“%1” excluído.").arg(no.nome), 8000);
                             m_api->buscarMapa();
                         },
                         tr("excluir o dispositivo"));
    }, tr("conferir o que a exclusão apaga"));
}

void EdicoesMapa::excluirSelecionados(const QStringList& chaves)
{
    if (chaves.isEmpty())
        return;
    // The gate for the whole batch: without the session permission or the map's own "excluir" flag
    // it stops before looking at single items.
    const Sessao& s = m_api->sessao();
    if (!s.pode(QStringLiteral("dispositivos"), QStringLiteral("excluir")) && !m_janela.ultimoMapa().excluir) {
        mostrarStatus(tr("Só administrador exclui itens do mapa."), 8000);
        return;
    }
    // Copies, not pointers into ultimoMapa(), so the list stays valid if the map is replaced while
    // the dialog is open.
    QList<No> escolhidos;
    int recusados = 0;
    for (const QString& chave : chaves) {
        const No* no = m_janela.ultimoMapa().no(chave);
        // Keys no longer in the map and networks are skipped without counting as refused; a
        // selection made only of these ends silently below.
        if (!no || no->ehRede)
            continue;
        if (m_janela.podeExcluirNo(*no))
            escolhidos << *no;
        else
            ++recusados;
    }
    if (escolhidos.isEmpty()) {
        if (recusados > 0)
            mostrarStatus(tr("Nenhum dos itens selecionados pode ser excluído pelo seu perfil (objetos e dispositivos cadastrados por administrador)."),
                          8000);
        return;
    }
    if (recusados > 0)
        mostrarStatus(tr("%1 item(ns) da seleção ficam: objetos e dispositivos cadastrados por administrador só um administrador exclui.")
                          .arg(recusados),
                      8000);
    // A single item goes to excluirNo, whose confirmation is more detailed: for a device it lists
    // the history that will be erased.
    if (escolhidos.size() == 1) {
        excluirNo(escolhidos.first());
        return;
    }
    const int n = int(escolhidos.size());
    QStringList nomes;
    int dispositivos = 0;
    for (int i = 0; i < n; ++i) {
        // Only the first eight names are spelled out. With 11 items the text shows eight names and
        // then "e mais 3", from 11 - 8.
        if (i < 8)
            nomes << tr("“%1”").arg(escolhidos.at(i).nome);
        if (!escolhidos.at(i).ehObjeto)
            ++dispositivos;
    }
    QString lista = nomes.join(QStringLiteral(", "));
    if (n >= 9)
        lista += tr(" e mais %1").arg(n - 8);
    // Each piece gets its arg before being joined, so a "%1" inside an item name is not taken for
    // a mark of the following sentences.
    const QString texto = tr("Deseja mesmo excluir %1? ").arg(lista)
        + (dispositivos > 0
               ? tr("Inclui %1 dispositivo(s) — remove os enlaces e TODO o histórico deles. ").arg(dispositivos)
               : tr("Os enlaces ligados a eles também saem. "))
        + tr("Não dá para desfazer.");
    if (!confirmarExclusaoNoMapa(&m_janela, tr("Excluir %1 itens").arg(n), texto, tr("Excluir todos")))
        return;

    struct Contagem {
        int pendentes = 0;
        int ok = 0;
        int falhas = 0;
    };
    // Shared by the callbacks of all the requests, which outlive this function; the last one to go
    // releases it.
    auto contagem = std::make_shared<Contagem>();
    // Set to the total before anything is sent, so an early answer cannot bring the count to zero
    // and close the batch too soon.
    contagem->pendentes = n;
    // Runs once per answer, after ok or falhas was raised. With three items and one failure,
    // pendentes goes 2, 1, 0, and only the last call reports "2 excluído(s), 1 não puderam ser
    // excluídos" and reloads the map, once for the batch.
    auto terminar = [this, contagem] {
        if (--contagem->pendentes > 0)
            return;
        if (contagem->falhas == 0)
            mostrarStatus(tr("%1 itens excluídos.").arg(contagem->ok), 10000);
        else
            mostrarStatus(tr("%1 excluído(s), %2 não puderam ser excluídos.").arg(contagem->ok).arg(contagem->falhas), 10000);
        m_api->buscarMapa();
    };
    for (const No& no : std::as_const(escolhidos)) {
        m_api->enviarApp(no.ehObjeto ? QStringLiteral("/objeto_excluir.php") : QStringLiteral("/dispositivo_excluir.php"),
                         QJsonObject{{QStringLiteral("codigo"), no.codigo}},
                         [contagem, terminar](const QJsonObject&) {
                             ++contagem->ok;
                             terminar();
                         },
                         tr("excluir “%1”").arg(no.nome), &m_janela,
                         [contagem, terminar](const QString&) {
                             ++contagem->falhas;
                             terminar();
                         });
    }
    // The selection is cleared as soon as the requests are sent, without waiting for the answers;
    // items that fail are not selected again.
    if (m_janela.telaMapa())
        m_janela.telaMapa()->limparSelecao();
}

void EdicoesMapa::copiarNo(const No& no)
{
    // Stored by value, so the copy survives map reloads and even the deletion of the original.
    // colarNo does not clear it, so it can be pasted repeatedly.
    m_noCopiado = no;
    m_temCopia = true;
    mostrarStatus(tr("“%1” copiado. Botão direito no fundo do mapa → Colar.").arg(no.nome), 10000);
}

void EdicoesMapa::colarNo(const QPointF& mundo)
{
    if (!m_temCopia) {
        mostrarStatus(tr("Nada copiado ainda."), 5000);
        return;
    }
    const No& c = m_noCopiado;
    // Centres the item on the clicked point by stepping back half its size. A click at x 300 with
    // width 120 gives 240; a click at x 20 gives -40, which is held at 0.
    const int x = coordenadaDoMapa(mundo.x() - largNo(c) * 0.5);
    const int y = coordenadaDoMapa(mundo.y() - altNo(c) * 0.5);
    // The target network is the one chosen in the selector, not the one the node was copied from.
    // Values that are not above zero count as no network.
    const int rede = m_janela.comboRedes() ? m_janela.comboRedes()->currentData().toInt() : 0;
    if (!c.ehObjeto) {
        // For a device only its code and the new place are sent, and the server makes the clone. A
        // source deleted since the copy therefore depends on the server's answer.
        const QJsonObject corpo{{QStringLiteral("codigo"), c.codigo},
                                {QStringLiteral("x"), x},
                                {QStringLiteral("y"), y},
                                {QStringLiteral("rede"), rede > 0 ? rede : 0}};
        m_api->enviarApp(QStringLiteral("/dispositivo_duplicar.php"), corpo, [this](const QJsonObject& r) {
            const QString nome = lerTexto(lerObjeto(r.value(QStringLiteral("dispositivo"))).value(QStringLiteral("nome")));
            mostrarStatus(tr("Colado: “%1”. O clone é idêntico — confira o IP antes de ligar o monitoramento.").arg(nome), 12000);
            m_api->buscarMapa();
        }, tr("colar o dispositivo"));
        return;
    }
    // An object is rebuilt field by field from the local copy, so it carries the look it had when
    // copied. The source code is left out of the body, because this is a new object.
    QJsonObject corpo{{QStringLiteral("nome"), c.nome},
                      {QStringLiteral("forma"), c.forma},
                      {QStringLiteral("exibir_nome"), c.exibir_nome},
                      {QStringLiteral("larg"), c.larg},
                      {QStringLiteral("alt"), c.alt},
                      {QStringLiteral("imagem"), c.imagem},
                      {QStringLiteral("imagem_pos"), c.imagem_pos},
                      {QStringLiteral("imagem_escala"), c.imagem_escala},
                      {QStringLiteral("so_imagem"), c.so_imagem},
                      {QStringLiteral("x"), x},
                      {QStringLiteral("y"), y}};
    // An invalid colour has no usable name, so the first catalogue colour stands in; with an empty
    // catalogue the key is left out. HexRgb drops any transparency.
    if (c.cor.isValid())
        corpo.insert(QStringLiteral("cor"), c.cor.name(QColor::HexRgb));
    else if (!m_api->catalogos().cores_mapa.isEmpty())
        corpo.insert(QStringLiteral("cor"), m_api->catalogos().cores_mapa.first());
    // Here the key is omitted when there is no network, while the device request above sends 0.
    if (rede > 0)
        corpo.insert(QStringLiteral("rede"), rede);
    m_api->enviarApp(QStringLiteral("/objeto_salvar.php"), corpo, [this](const QJsonObject&) {
        mostrarStatus(tr("Objeto colado."), 6000);
        m_api->buscarMapa();
    }, tr("colar o objeto"));
}

void EdicoesMapa::enfileirarComando(const No& no, const QString& tipo)
{
    // The common part of the request; each dialog receives it and asks for what is still needed, a
    // destination or a confirmation, before going on. A type outside the three below does nothing.
    const QJsonObject base{{QStringLiteral("dispositivo"), no.codigo}, {QStringLiteral("tipo"), tipo}};
    if (tipo == QLatin1String("PING")) {
        auto* d = new DialogoComando(m_api, tr("Pingar a partir de %1").arg(no.nome),
                                     tr("O ping é executado NO dispositivo, para o destino informado."), m_janela.tema(),
                                     &m_janela);
        d->show();
        d->pedirDestinoDoPing(base);
    } else if (tipo == QLatin1String("REINICIAR")) {
        auto* d = new DialogoComando(m_api, tr("Reiniciar %1").arg(no.nome),
                                     tr("ATENÇÃO: isto REINICIA o equipamento de verdade — ele ficará fora do ar por alguns minutos."),
                                     m_janela.tema(), &m_janela);
        d->show();
        d->pedirConfirmacaoDoReinicio(base, no.nome);
    } else if (tipo == QLatin1String("HABILITAR_SNMP")) {
        auto* d = new DialogoComando(m_api, tr("Habilitar SNMP em %1").arg(no.nome),
                                     tr("A IA vai acessar o equipamento por SSH e configurar o agente SNMP para que ele possa ser monitorado. Requer SSH e credenciais cadastrados. Comandos destrutivos são bloqueados automaticamente. Isso pode levar alguns minutos."),
                                     m_janela.tema(), &m_janela);
        d->show();
        d->pedirConfirmacaoDoSnmp(base);
    }
}

// O diálogo de aparência (de um nó ou de uma rede): a prévia vai à tela do
// mapa enquanto ele está aberto; gravado, o mapa é pedido de novo.
template<typename Dialogo>
void EdicoesMapa::rodarAparencia(Dialogo* dialogo, const QString& gravado)
{
    // Reacts to the dialog's own signal rather than to the result of exec, so closing without
    // saving does not reload the map.
    QObject::connect(dialogo, &Dialogo::gravou, &m_janela, [this, gravado] {
        m_api->buscarMapa();
        mostrarStatus(gravado, 5000);
    });
    QObject::connect(dialogo, &Dialogo::previa, &m_janela, [this](const No& comoFicaria) {
        if (m_janela.telaMapa())
            m_janela.telaMapa()->aplicarPreviaNo(comoFicaria);
    });
    dialogo->exec();
    // As ligações acima usam variáveis desta função: nada mais chega depois daqui.
    QObject::disconnect(dialogo, nullptr, &m_janela, nullptr);
    // The dialog was allocated by the caller and would otherwise stay as a child of the window.
    // Deletion waits for the event loop, so its own pending calls can finish first.
    dialogo->deleteLater();
}

void EdicoesMapa::abrirPropriedadesNo(const No& no)
{
    if (no.ehRede) {
        mostrarStatus(tr("A aparência da rede é editada no cadastro de Redes."), 8000);
        return;
    }
    rodarAparencia(new DialogoAparenciaNo(m_api, no, m_janela.tema(), &m_janela), tr("Propriedades salvas."));
}

void EdicoesMapa::abrirPropriedadesRede(const No& rede)
{
    // Codes of zero or less belong to groupings of the drawing, not to registered networks, so
    // there is no record to edit.
    if (!rede.ehRede || rede.codigo <= 0) {
        mostrarStatus(tr("“Sem rede” é um agrupamento do desenho, não uma rede cadastrada — não tem propriedades para editar."),
                      8000);
        return;
    }
    // Starts from the drawn node and overlays the registered name and colour, so the dialog opens
    // with the network's own data. An empty glifo keeps the node's, and a network not found in the
    // map leaves the node as it came.
    No atual = rede;
    for (const Rede& r : m_janela.ultimoMapa().redes) {
        if (r.codigo == rede.codigo) {
            atual.nome = r.nome;
            atual.cor = r.cor;
            if (!r.glifo.isEmpty())
                atual.glifo = r.glifo;
            break;
        }
    }
    rodarAparencia(new DialogoAparenciaRede(m_api, atual, m_janela.tema(), &m_janela),
                   tr("Propriedades da rede salvas."));
}

void EdicoesMapa::abrirAparenciaMapa()
{
    // Lives on the stack: exec keeps this function open while the dialog is in use, and the
    // connections below vanish with it on return.
    DialogoGraficosAnimacoes dialogo(m_api, m_janela.tema(), &m_janela);
    QObject::connect(&dialogo, &DialogoGraficosAnimacoes::previaPrefs, &m_janela, [this](const PrefsMapa& prefs) {
        if (m_janela.telaMapa())
            m_janela.telaMapa()->definirPrefs(prefs);
    });
    QObject::connect(&dialogo, &DialogoGraficosAnimacoes::modoPorDadosMudou, &m_janela, [this](bool porDados) {
        if (porDados)
            mostrarStatus(tr("Animação pelo tráfego: %1 enlace(s) acima do mínimo animando agora (os outros ficam parados até passar banda).")
                              .arg(m_janela.telaMapa() ? m_janela.telaMapa()->enlacesAnimandoPorTrafego() : 0),
                          6000);
        else
            mostrarStatus(tr("Animação manual: valem as barras de intensidade e velocidade."), 6000);
    });
    QObject::connect(&dialogo, &DialogoGraficosAnimacoes::animacaoMudou, &m_janela, [this](bool ligada) {
        if (!ligada) {
            mostrarStatus(tr("Animações desligadas."), 6000);
            return;
        }
        // Chooses the message by what the current view can show, so that turning animations on
        // with no suitable link does not look like a failure.
        if (m_janela.telaMapa() && m_janela.telaMapa()->temEnlaceAnimavelNaVista())
            mostrarStatus(tr("Animações ligadas (luz na fibra, corrente no cabo, ondas no ponto a ponto)."), 10000);
        else
            mostrarStatus(tr("Animações ligadas — elas aparecem nos enlaces de FIBRA (luz), de CABO (corrente elétrica) e PONTO A PONTO (ondas de rádio), e não há nenhum destes nesta vista (mude o tipo do enlace em Propriedades…)."),
                          10000);
    });
    // After closing, gravacoesPendentes() at 0 means the client's preferences are the reference,
    // which undoes an unsaved preview. With a save still pending the dialog's values are kept, so
    // the map does not jump back to the old look meanwhile.
    dialogo.exec();
    // Prévia que não foi gravada não fica no mapa.
    if (m_janela.telaMapa())
        m_janela.telaMapa()->definirPrefs(dialogo.gravacoesPendentes() == 0 ? m_api->prefsMapa() : dialogo.prefs());
}

}
