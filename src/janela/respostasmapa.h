#pragma once
#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>

#include "nucleo/dispositivocadastro.h"
#include "nucleo/enlace.h"
#include "nucleo/estado.h"
#include "nucleo/mapa.h"

namespace zarn {

class ClienteApi;
class JanelaPrincipal;

// Contrato: as respostas do servidor para a página do mapa. Guarda o último
// mapa e o último estado ao vivo (a janela os lê daqui) e os espalha pela
// tela do mapa, pelo seletor de redes e pela barra do mapa, pelo resumo da
// barra de status, pelos cadastros e pelas fichas abertas. Pede também o que
// o mapa grava sem diálogo (posição de nó e de rede) e o consumo da dica de
// um enlace, e mostra na barra de status o inventário, os erros e as
// confirmações do mapa (aparência salva, enlace excluído ou religado).
// As peças da janela são lidas pelos acessores dela a cada uso: sem a aba
// do mapa (perfil que não vê o mapa) o mapa e o estado seguem guardados.
// Vive e morre com a janela; as ligações aos sinais do cliente têm a janela
// como contexto, e ela as desfaz ao morrer.
class RespostasMapa {
    Q_DECLARE_TR_FUNCTIONS(zarn::JanelaPrincipal)
public:
    RespostasMapa(JanelaPrincipal& janela, ClienteApi* api);

    const Mapa& mapa() const { return m_mapa; }
    const QHash<QString, Estado>& estado() const { return m_estado; }

    // Liga as confirmações do servidor sobre o mapa (aparência salva, enlace
    // excluído, enlace religado) à barra de status e a um novo pedido do mapa.
    void conectar();

    void receberMapa(const Mapa& mapa);
    void receberEstado(const QHash<QString, Estado>& porNo, const QHash<int, Enlace>& porEnlace);
    void receberInventario(const QList<DispositivoCadastro>& lista);
    void falhar(const QString& mensagem);

    // O resumo da barra de status: contagem de estados na rede aberta ou,
    // na vista de todas as redes, redes e dispositivos.
    void atualizarResumo();
    // Os botões da barra do mapa para a vista aberta.
    void atualizarBarraParaVista();

    void salvarPosicaoNo(int codigo, bool ehObjeto, int x, int y);
    // Só com "redes"/"editar"; sem ele, só o aviso.
    void salvarPosicaoRede(int codigo, int x, int y);
    // As últimas 8 h de consumo do enlace, entregues à tela do mapa se ela
    // ainda existir quando a resposta chegar.
    void buscarConsumoHint(int enlaceCodigo);

private:
    void atualizarComboRedes(const Mapa& mapa);
    void mostrarStatus(const QString& texto, int ms);

    JanelaPrincipal& m_janela;
    ClienteApi* m_api;
    Mapa m_mapa;
    QHash<QString, Estado> m_estado;
    bool m_comboPreenchido = false;
};

}
