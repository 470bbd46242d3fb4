/*
 * Builds the map's right-click menus on the stack, fills them from what the clicked item is and
 * what the session and the window allow, and runs them with exec. Entries are made with entrada or
 * addAction, then wired through aoEscolher to a lambda that hands the request to the node edits,
 * the link edits, the map screen or the window. Wiring comes before exec because exec blocks until
 * the menu closes, and the actions die with the menu when the method returns. Nothing is kept
 * between calls; rights are read again for each menu, and the window's optional parts are tested
 * for null before use.
 */
#include "janela/menusmapa.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <cmath>
#include <utility>

#include "cadastros/telacadastros.h"
#include "janela/edicoesmapa.h"
#include "janela/janelaprincipal.h"
#include "janela/ligacoesmapa.h"
#include "mapa/telamapa.h"
#include "nucleo/clienteapi.h"
#include "nucleo/textopuro.h"

namespace zarn {

namespace {

// The refusal reasons are only marked for translation here and translated later with tr(T1) and
// the like. The context string must stay equal to the one in the class's Q_DECLARE_TR_FUNCTIONS,
// or the lookup finds no translation and the text shown is the source text.
const char* const T1 = QT_TRANSLATE_NOOP("zarn::JanelaPrincipal", "Mexer no desenho é alterar o mapa — seu perfil só visualiza.");
const char* const T2 = QT_TRANSLATE_NOOP("zarn::JanelaPrincipal", "Ligar ou desligar redes é alterar a topologia — seu perfil só visualiza as redes.");
const char* const T3 = QT_TRANSLATE_NOOP("zarn::JanelaPrincipal", "Alterar o enlace é alterar o mapa — seu perfil só visualiza.");
const char* const T4 = QT_TRANSLATE_NOOP("zarn::JanelaPrincipal", "Usar a IA no equipamento é operá-lo — seu perfil só visualiza.");
const char* const T5 = QT_TRANSLATE_NOOP("zarn::JanelaPrincipal", "Só administrador exclui itens do mapa.");

// Uma entrada que fica no menu mesmo recusada, com o motivo na dica.
QAction* entrada(QMenu* menu, const QString& texto, bool habilitada, const QString& motivo)
{
    QAction* a = menu->addAction(texto);
    a->setEnabled(habilitada);
    // The reason is set only on a refused entry, so an enabled one never shows a tip saying it is
    // forbidden. Callers can therefore pass the reason without testing the right first.
    if (!habilitada && !motivo.isEmpty())
        a->setToolTip(motivo);
    return a;
}

}

// Only references and a pointer are stored, so the window, the client and both edit objects must
// outlive this one. The client must not be null: each menu starts by reading its session.
MenusMapa::MenusMapa(JanelaPrincipal& janela, ClienteApi* api, EdicoesMapa& edicoes, LigacoesMapa& ligacoes)
    : m_janela(janela), m_api(api), m_edicoes(edicoes), m_ligacoes(ligacoes)
{
}

void MenusMapa::mostrarStatus(const QString& texto, int ms)
{
    m_janela.statusBar()->showMessage(texto, ms);
}

template <typename F>
void MenusMapa::aoEscolher(QAction* acao, F aoEscolhida)
{
    // The window is the context object, so the connection is dropped if the window dies first. The
    // action is the sender and belongs to a menu on the stack, so connections do not pile up from
    // one menu to the next.
    QObject::connect(acao, &QAction::triggered, &m_janela, std::move(aoEscolhida));
}

void MenusMapa::menuDoNo(const No& no, QPoint onde)
{
    const Sessao& s = m_api->sessao();
    QMenu menu(&m_janela);
    menu.setObjectName(QStringLiteral("menuDoNo"));
    // QMenu hides action tips by default. Without this call the reasons set by entrada would never
    // be seen, and a refused entry would be grey with no explanation.
    menu.setToolTipsVisible(true);
    const bool E = s.pode(QStringLiteral("mapa"), QStringLiteral("editar"));
    if (no.ehRede) {
        // The lambdas hold a copy of the node, not the caller's reference. The menu runs a nested
        // event loop, in which a fresh map may replace the data the reference points to.
        aoEscolher(menu.addAction(tr("Abrir rede")), [this, no] {
            // A network with no positive code is looked up under -1, the others under their own
            // code: code 7 searches for 7, code 0 for -1. If there is no selector or no such row,
            // i stays -1 and the choice does nothing.
            const int i = m_janela.comboRedes() ? m_janela.comboRedes()->findData(no.codigo > 0 ? no.codigo : -1) : -1;
            if (i >= 0)
                m_janela.comboRedes()->setCurrentIndex(i);
        });
        if (no.codigo > 0 && E)
            aoEscolher(menu.addAction(tr("Propriedades…")), [this, no] { m_edicoes.abrirPropriedadesRede(no); });
        menu.exec(onde);
        return;
    }
    // Past this point the node is an object or a device. General rights come from the session,
    // while drawing and deleting are asked of the window for this particular node, so two nodes
    // can get different menus under the same profile.
    const bool DE = s.pode(QStringLiteral("dispositivos"), QStringLiteral("editar"));
    const bool DX = s.pode(QStringLiteral("dispositivos"), QStringLiteral("excluir"));
    const bool DV = s.pode(QStringLiteral("dispositivos"), QStringLiteral("ver"));
    const bool desenha = m_janela.podeDesenharNo(no);
    const bool exclui = m_janela.podeExcluirNo(no);
    // Linking needs a second item, so a missing map screen or a view with 0 or 1 nodes counts as
    // too few.
    const bool poucos = !m_janela.telaMapa() || m_janela.telaMapa()->quantidadeNaVista() < 2;
    const QString t1 = tr(T1);
    const QString t4 = tr(T4);

    if (no.ehObjeto) {
        aoEscolher(entrada(&menu, tr("Copiar"), E, t1), [this, no] { m_edicoes.copiarNo(no); });
        aoEscolher(entrada(&menu, tr("Excluir…"), exclui, m_janela.motivoExcluirNo(no)),
                   [this, no] { m_edicoes.excluirNo(no); });
        aoEscolher(entrada(&menu, tr("Propriedades…"), desenha, t1), [this, no] { m_edicoes.abrirPropriedadesNo(no); });
        acrescentarLigarAOutro(&menu, no, desenha, poucos);
        menu.exec(onde);
        return;
    }

    aoEscolher(menu.addAction(tr("Informações")),
               [this, no] { m_janela.abrirFichaNaAba(no, FichaDispositivo::Aba::MemoriaIa); });
    aoEscolher(menu.addAction(tr("Abrir")), [this, no] { m_janela.abrirFichaNaAba(no, FichaDispositivo::Aba::Geral); });
    aoEscolher(entrada(&menu, tr("Pingar…"), DE, tr("Pingar é operar o equipamento — seu perfil só visualiza.")),
               [this, no] { m_edicoes.enfileirarComando(no, QStringLiteral("PING")); });
    aoEscolher(entrada(&menu, tr("Diagnóstico (IA)…"), DE, t4), [this, no] {
        // The sheet must be opened before the question is sent, because the next line looks it up
        // by device code among the window's open sheets. If it is not there, value() gives a null
        // pointer and no question is asked.
        m_janela.abrirFichaNaAba(no, FichaDispositivo::Aba::Assistente);
        if (FichaDispositivo* f = m_janela.fichas().value(no.codigo))
            f->perguntarAIa(tr("Faça um diagnóstico completo de saúde deste equipamento e me dê um relatório: estado geral (uptime e carga), uso de CPU, memória e disco (aponte o que estiver alto), serviços/daemons com falha, principais erros recentes nos logs, temperatura (se houver) e conectividade de rede. No fim, liste os problemas encontrados e recomende ações de manutenção."));
    });
    aoEscolher(entrada(&menu, tr("Habilitar SNMP (IA)…"), DX, tr("Só administrador: este comando altera o equipamento.")),
               [this, no] { m_edicoes.enfileirarComando(no, QStringLiteral("HABILITAR_SNMP")); });
    aoEscolher(entrada(&menu, tr("Assistente IA…"), DE, t4),
               [this, no] { m_janela.abrirFichaNaAba(no, FichaDispositivo::Aba::Assistente); });
    aoEscolher(entrada(&menu, tr("Reiniciar…"), DE, tr("Reiniciar é operar o equipamento — seu perfil só visualiza.")),
               [this, no] { m_edicoes.enfileirarComando(no, QStringLiteral("REINICIAR")); });
    QAction* copiar = entrada(&menu, tr("Copiar"), E, t1);
    // This entry has a tip in both states: entrada has set the refusal reason when E is false, and
    // here an allowed copy gets a hint on how to paste.
    if (E)
        copiar->setToolTip(tr("Depois, botão direito no fundo do mapa → Colar."));
    aoEscolher(copiar, [this, no] { m_edicoes.copiarNo(no); });
    aoEscolher(entrada(&menu, tr("Excluir…"), exclui, m_janela.motivoExcluirNo(no)),
               [this, no] { m_edicoes.excluirNo(no); });
    QAction* editar = menu.addAction(tr("Editar…"));
    editar->setEnabled(m_janela.telaCadastros() && DV);
    editar->setToolTip(tr("Abre o cadastro completo deste dispositivo."));
    // Only the code is captured, since the registration screen looks the device up by it. The
    // screen is fetched from the window again when the entry is chosen, rather than reusing the
    // pointer tested while the menu was built.
    aoEscolher(editar, [this, codigo = no.codigo] {
        if (m_janela.telaCadastros())
            m_janela.telaCadastros()->editarDispositivoPorCodigo(codigo);
    });
    aoEscolher(entrada(&menu, tr("Propriedades…"), desenha, t1), [this, no] { m_edicoes.abrirPropriedadesNo(no); });
    acrescentarLigarAOutro(&menu, no, desenha, poucos);
    menu.exec(onde);
}

void MenusMapa::menuDoEnlace(const Enlace& enlace, QPoint onde)
{
    const Sessao& s = m_api->sessao();
    QMenu menu(&m_janela);
    menu.setObjectName(QStringLiteral("menuDoEnlace"));
    menu.setToolTipsVisible(true);
    // A link between networks is topology, so it is governed by the right to edit "redes" instead
    // of "mapa", and deletion is the only entry it gets.
    if (enlace.ehRede) {
        aoEscolher(entrada(&menu, tr("Excluir…"), s.pode(QStringLiteral("redes"), QStringLiteral("editar")), tr(T2)),
                   [this, enlace] { m_ligacoes.excluirEnlace(enlace); });
        menu.exec(onde);
        return;
    }
    const bool E = s.pode(QStringLiteral("mapa"), QStringLiteral("editar"));
    // Two gates apply below. E is the profile's general right over the map and governs relinking;
    // mexe is the window's answer for this link and governs deletion and properties. One can be
    // granted while the other is refused.
    const bool mexe = m_janela.podeMexerEnlace(enlace);
    const QString t3 = tr(T3);
    aoEscolher(menu.addAction(tr("Abrir")), [this, enlace] {
        // Consumption can be opened only for a link that monitors an interface. For the others the
        // same entry explains the situation in the status bar and leads to the properties, where
        // an interface can be chosen.
        if (enlace.monitorar) {
            m_janela.abrirConsumo(enlace);
            return;
        }
        mostrarStatus(tr("Este enlace não monitora nenhuma interface — escolha uma aqui para passar a guardar o consumo."), 10000);
        m_ligacoes.abrirPropriedadesEnlace(enlace);
    });
    aoEscolher(entrada(&menu, tr("Religar (trocar uma ponta)…"), E, t3),
               [this, enlace] { m_ligacoes.religarPeloMenu(enlace); });
    aoEscolher(entrada(&menu, tr("Excluir…"), mexe, t3), [this, enlace] { m_ligacoes.excluirEnlace(enlace); });
    aoEscolher(entrada(&menu, tr("Propriedades…"), mexe, t3),
               [this, enlace] { m_ligacoes.abrirPropriedadesEnlace(enlace); });
    menu.exec(onde);
}

void MenusMapa::menuDoFundo(const QPointF& mundo, QPoint onde)
{
    const Sessao& s = m_api->sessao();
    QMenu menu(&m_janela);
    menu.setObjectName(QStringLiteral("menuDoFundo"));
    menu.setToolTipsVisible(true);
    const bool E = s.pode(QStringLiteral("mapa"), QStringLiteral("editar"));
    const bool DC = s.pode(QStringLiteral("dispositivos"), QStringLiteral("criar"));
    // With no network selector the view is treated as the all-networks one. There the entries that
    // need a network to act on (new device, object, paste) are left out altogether instead of
    // being disabled.
    const bool raiz = !m_janela.comboRedes() || m_janela.comboRedes()->currentData().toInt() == TelaMapa::VISTA_REDES;
    const QString t1 = tr(T1);
    // O ponto vai truncado, mas preso à faixa do mapa como qualquer coordenada.
    const int x = int(qBound(0.0, std::trunc(mundo.x()), double(LIMITE_COORDENADA_MAPA)));
    const int y = int(qBound(0.0, std::trunc(mundo.y()), double(LIMITE_COORDENADA_MAPA)));
    const int redeCombo = m_janela.comboRedes() ? m_janela.comboRedes()->currentData().toInt() : 0;
    // Only positive selector values are network codes. Special views have other values, and these
    // reach the registration screen as 0, so it never gets a view constant as a network.
    const int rede = redeCombo > 0 ? redeCombo : 0;

    if (!raiz) {
        // Either source of permission is enough: the session must grant both map editing and
        // device creation, or the last map received must carry its own creation right. With E
        // true, DC false and criar false the entry is refused.
        aoEscolher(entrada(&menu, tr("Novo dispositivo aqui…"), (E && DC) || m_janela.ultimoMapa().criar, t1),
                   [this, x, y, rede] {
                       if (m_janela.telaCadastros())
                           m_janela.telaCadastros()->novoDispositivoEm(x, y, rede);
                   });
    }
    aoEscolher(menu.addAction(tr("Lista de dispositivos")), [this] {
        // The screen may exist without its device page being among the tabs. indexOf then gives -1
        // and the choice changes nothing.
        if (m_janela.telaCadastros() && m_janela.abas()->indexOf(m_janela.telaCadastros()->paginaDispositivos) >= 0)
            m_janela.abas()->setCurrentWidget(m_janela.telaCadastros()->paginaDispositivos);
    });
    if (!raiz) {
        aoEscolher(entrada(&menu, tr("Objeto"), E || m_janela.ultimoMapa().criar_objeto, t1), [this, x, y, rede] {
            if (m_janela.telaCadastros())
                m_janela.telaCadastros()->novoObjetoEm(x, y, rede);
        });
        const No& copiado = m_edicoes.noCopiado();
        const QString textoColar = m_edicoes.temCopia()
            ? tr("Colar %1 “%2”").arg(copiado.ehObjeto ? tr("objeto") : tr("dispositivo"), copiado.nome)
            : tr("Colar");
        // There are two causes of refusal and the tip names the one that applies: without the
        // right it speaks of the profile, with the right but no copy it says how to make one.
        QAction* colar = entrada(&menu, textoColar, E && m_edicoes.temCopia(),
                                 E ? tr("Nada copiado ainda: use “Copiar” no menu de um dispositivo ou objeto.") : t1);
        aoEscolher(colar, [this, mundo] { m_edicoes.colarNo(mundo); });
    }
    const bool temNos = m_janela.telaMapa() && m_janela.telaMapa()->quantidadeNaVista() > 0;
    aoEscolher(entrada(&menu, tr("Selecionar tudo"), temNos, tr("Não há itens nesta vista.")), [this] {
        if (m_janela.telaMapa())
            m_janela.telaMapa()->selecionarTudo();
    });
    // The count is taken once for the label. With nothing selected the entry is absent, so "(0)"
    // is never shown.
    const int selecionados = m_janela.telaMapa() ? int(m_janela.telaMapa()->selecao().size()) : 0;
    if (selecionados > 0) {
        aoEscolher(menu.addAction(tr("Limpar seleção (%1)").arg(selecionados)), [this] {
            if (m_janela.telaMapa())
                m_janela.telaMapa()->limparSelecao();
        });
    }
    aoEscolher(menu.addAction(tr("Gráficos e animações…")), [this] { m_edicoes.abrirAparenciaMapa(); });
    menu.exec(onde);
}

void MenusMapa::menuDaSelecao(const No& noClicado, int quantidade, QPoint onde)
{
    const Sessao& s = m_api->sessao();
    QMenu menu(&m_janela);
    menu.setObjectName(QStringLiteral("menuDaSelecao"));
    menu.setToolTipsVisible(true);
    const bool E = s.pode(QStringLiteral("mapa"), QStringLiteral("editar"));
    const bool DX = s.pode(QStringLiteral("dispositivos"), QStringLiteral("excluir"));
    const bool DV = s.pode(QStringLiteral("dispositivos"), QStringLiteral("ver"));
    const bool raiz = !m_janela.comboRedes() || m_janela.comboRedes()->currentData().toInt() == TelaMapa::VISTA_REDES;
    const QString t1 = tr(T1);

    menu.addAction(tr("Seleção — %1 itens").arg(quantidade))->setEnabled(false);
    menu.addSeparator();
    // The first text of each pair is shown and translated; the second is the key alinharSelecao
    // receives, so it must not go through tr.
    const QList<QPair<QString, QString>> alinhamentos = {
        {tr("Alinhar à esquerda"), QStringLiteral("esquerda")},   {tr("Alinhar à direita"), QStringLiteral("direita")},
        {tr("Alinhar ao topo"), QStringLiteral("topo")},          {tr("Alinhar à base"), QStringLiteral("base")},
        {tr("Centralizar na vertical"), QStringLiteral("centro-x")}, {tr("Centralizar na horizontal"), QStringLiteral("centro-y")},
    };
    for (const auto& [texto, como] : alinhamentos) {
        // The init-capture gives each lambda its own copy of the key. A structured binding cannot
        // be captured by plain name in C++17, and a reference would dangle after the loop.
        aoEscolher(entrada(&menu, texto, E, t1), [this, como = como] {
            if (m_janela.telaMapa())
                m_janela.telaMapa()->alinharSelecao(como);
        });
    }
    // The missing right takes priority over the count. With E true and 2 items the tip asks for a
    // third; with E false it speaks of the profile, however many are selected.
    const QString motivoDistribuir = E ? tr("Precisa de 3 ou mais itens: com dois não há nada entre eles.") : t1;
    aoEscolher(entrada(&menu, tr("Distribuir na horizontal"), E && quantidade >= 3, motivoDistribuir), [this] {
        if (m_janela.telaMapa())
            m_janela.telaMapa()->distribuirSelecao(true);
    });
    aoEscolher(entrada(&menu, tr("Distribuir na vertical"), E && quantidade >= 3, motivoDistribuir), [this] {
        if (m_janela.telaMapa())
            m_janela.telaMapa()->distribuirSelecao(false);
    });
    aoEscolher(entrada(&menu, tr("Organizar em grade"), E, t1), [this] {
        if (m_janela.telaMapa())
            m_janela.telaMapa()->organizarEmGrade();
    });
    aoEscolher(menu.addAction(tr("Limpar seleção")), [this] {
        if (m_janela.telaMapa())
            m_janela.telaMapa()->limparSelecao();
    });
    if (!raiz) {
        aoEscolher(entrada(&menu, tr("Excluir os %1 selecionados…").arg(quantidade), DX || m_janela.ultimoMapa().excluir,
                           tr(T5)),
                   [this] {
                       // The items to delete are read from the map screen at the moment of choice.
                       // The number in the label comes from the caller and plays no part in what
                       // is deleted.
                       if (m_janela.telaMapa())
                           m_edicoes.excluirSelecionados(m_janela.telaMapa()->selecionados());
                   });
    }
    menu.addSeparator();
    menu.addAction(tr("Só o item clicado"))->setEnabled(false);
    if (noClicado.ehRede) {
        QAction* p = noClicado.codigo < 1
            ? entrada(&menu, tr("Propriedades…"), false,
                      tr("“Sem rede” é um agrupamento, não uma rede cadastrada — não tem propriedades."))
            : entrada(&menu, tr("Propriedades…"), E, t1);
        aoEscolher(p, [this, noClicado] { m_edicoes.abrirPropriedadesRede(noClicado); });
    } else {
        // Objects have no device registration, so full editing is offered only when the clicked
        // node is a device.
        if (!noClicado.ehObjeto) {
            QAction* editar = menu.addAction(tr("Editar…"));
            editar->setEnabled(m_janela.telaCadastros() && DV);
            aoEscolher(editar, [this, codigo = noClicado.codigo] {
                if (m_janela.telaCadastros())
                    m_janela.telaCadastros()->editarDispositivoPorCodigo(codigo);
            });
        }
        aoEscolher(entrada(&menu, tr("Propriedades…"), E, t1),
                   [this, noClicado] { m_edicoes.abrirPropriedadesNo(noClicado); });
    }
    menu.exec(onde);
}

void MenusMapa::acrescentarLigarAOutro(QMenu* menu, const No& no, bool desenha, bool poucosNos)
{
    menu->addSeparator();
    QAction* ligar = menu->addAction(tr("Ligar a outro…"));
    // The tests below follow the same order as this condition. With desenha false the tip speaks
    // of the right even if there are also too few nodes; the instruction to click the second item
    // appears only when the entry is enabled.
    ligar->setEnabled(desenha && !poucosNos);
    if (!desenha)
        ligar->setToolTip(tr("Ligar dois itens é alterar o mapa — seu perfil só visualiza."));
    else if (poucosNos)
        ligar->setToolTip(tr("Não há outro dispositivo ou objeto nesta rede para ligar."));
    else
        ligar->setToolTip(dicaLiteral(tr("Ligar “%1” a outro item: depois clique no segundo.").arg(no.nome)));
    const QString chave = no.chave;
    // Only the node's key travels with the choice. The screen enters link mode with that key as
    // the starting end, and the second end is picked later by a click on the map.
    aoEscolher(ligar, [this, chave] {
        if (m_janela.telaMapa())
            m_janela.telaMapa()->definirModoEdicao(TelaMapa::Ligar, chave);
    });
}

}
