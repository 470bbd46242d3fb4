#pragma once
#include <QCoreApplication>
#include <QPoint>
#include <QPointF>
#include <QString>

#include "nucleo/enlace.h"
#include "nucleo/no.h"

class QAction;
class QMenu;

namespace zarn {

class ClienteApi;
class EdicoesMapa;
class JanelaPrincipal;
class LigacoesMapa;

// Contrato: os menus de contexto da tela do mapa — de um nó (dispositivo,
// objeto ou rede), de um enlace, do fundo e de uma seleção. Cada menu é
// montado na hora, com a janela como pai, e roda modal (exec) no ponto
// pedido. Uma entrada que o perfil não permite fica no menu, desabilitada,
// com o motivo na dica. As escolhas só repassam o pedido: às edições de nós
// (EdicoesMapa), às de enlaces (LigacoesMapa), à tela do mapa ou à janela
// (fichas, consumo). Não guarda nada.
class MenusMapa {
    Q_DECLARE_TR_FUNCTIONS(zarn::JanelaPrincipal)
public:
    MenusMapa(JanelaPrincipal& janela, ClienteApi* api, EdicoesMapa& edicoes, LigacoesMapa& ligacoes);

    void menuDoNo(const No& no, QPoint onde);
    void menuDoEnlace(const Enlace& enlace, QPoint onde);
    // mundo: o ponto clicado em coordenadas do mapa (onde nasce ou se cola).
    void menuDoFundo(const QPointF& mundo, QPoint onde);
    void menuDaSelecao(const No& noClicado, int quantidade, QPoint onde);
    // A entrada "Ligar a outro…" (com separador antes), que põe a tela no
    // modo Ligar a partir do nó.
    void acrescentarLigarAOutro(QMenu* menu, const No& no, bool desenha, bool poucosNos);

private:
    void mostrarStatus(const QString& texto, int ms);
    // A escolha da entrada chama aoEscolhida; a ligação tem a janela como contexto.
    template <typename F>
    void aoEscolher(QAction* acao, F aoEscolhida);

    JanelaPrincipal& m_janela;
    ClienteApi* m_api;
    EdicoesMapa& m_edicoes;
    LigacoesMapa& m_ligacoes;
};

}
