#pragma once
#include <QCoreApplication>
#include <QPointF>
#include <QString>
#include <QStringList>

#include "nucleo/no.h"

namespace zarn {

class ClienteApi;
class JanelaPrincipal;

// Contrato: as edições dos nós do mapa (dispositivos, objetos e redes) pedidas
// pela tela do mapa ou pelos menus: criar no ponto clicado (pelo cadastro),
// excluir um ou vários (sempre com confirmação e pelos direitos da janela),
// copiar e colar, os comandos no equipamento (ping, reiniciar, habilitar
// SNMP), as propriedades de um nó ou de uma rede e o diálogo "Gráficos e
// animações". Guarda só o nó copiado; o mapa, a tela e o tema são os da
// janela, lidos a cada uso. Depois de cada gravação pede o mapa de novo e
// conta o resultado na barra de status. Os diálogos têm a janela como pai.
class EdicoesMapa {
    Q_DECLARE_TR_FUNCTIONS(zarn::JanelaPrincipal)
public:
    EdicoesMapa(JanelaPrincipal& janela, ClienteApi* api);

    void criarNoEm(bool objeto, const QPointF& mundo);
    void excluirNo(const No& no);
    // Os itens recusados pelo perfil ficam, com aviso; as redes são ignoradas.
    void excluirSelecionados(const QStringList& chaves);

    void copiarNo(const No& no);
    void colarNo(const QPointF& mundo);
    bool temCopia() const { return m_temCopia; }
    const No& noCopiado() const { return m_noCopiado; }

    // tipo: "PING", "REINICIAR" ou "HABILITAR_SNMP"; outro tipo não faz nada.
    void enfileirarComando(const No& no, const QString& tipo);
    void abrirPropriedadesNo(const No& no);
    void abrirPropriedadesRede(const No& rede);
    void abrirAparenciaMapa();

private:
    void mostrarStatus(const QString& texto, int ms);
    template<typename Dialogo>
    void rodarAparencia(Dialogo* dialogo, const QString& gravado);

    JanelaPrincipal& m_janela;
    ClienteApi* m_api;
    No m_noCopiado;
    bool m_temCopia = false;
};

}
