#pragma once
#include <QCoreApplication>
#include <QString>

#include "nucleo/enlace.h"
#include "nucleo/no.h"

class QObject;

namespace zarn {

class ClienteApi;
class JanelaPrincipal;

// Contrato: as edições dos enlaces do mapa — ligar dois itens (ou duas
// redes), as propriedades de um enlace, religar (trocar uma ponta,
// preservando o consumo) e excluir (sempre com confirmação). Os pedidos
// chegam dos modos da tela do mapa e dos menus; os direitos são os da janela.
// Guarda só o religar em curso: de iniciarReligar até a resposta do
// servidor, o Esc ou a volta ao modo Navegar (encerrarReligar). O mapa, a
// tela e o tema são os da janela, lidos a cada uso; os diálogos têm a janela
// como pai e, depois de cada gravação, o mapa é pedido de novo.
class LigacoesMapa {
    Q_DECLARE_TR_FUNCTIONS(zarn::JanelaPrincipal)
public:
    LigacoesMapa(JanelaPrincipal& janela, ClienteApi* api);

    // O modo Ligar escolheu os dois itens.
    void pedirLigacao(const No& a, const No& b);
    // O modo Excluir clicou num enlace.
    void pedirExclusaoEnlace(const Enlace& enlace);
    void abrirPropriedadesEnlace(const Enlace& enlace);
    void excluirEnlace(const Enlace& enlace);

    // Com a interface monitorada num dispositivo, a ponta que sai é a outra;
    // senão, o diálogo pergunta.
    void religarPeloMenu(const Enlace& enlace);
    // qual: "origem" ou "destino", a ponta que sai.
    void iniciarReligar(const Enlace& enlace, const QString& qual);
    void concluirReligar(const No& novoDestino);
    void encerrarReligar() { m_religando = false; }
    const QString& nomeQueSai() const { return m_nomeQueSai; }

private:
    void abrirModalLigar(const No& a, const No& b);
    void abrirModalLigarRedes(const No& a, const No& b);
    void mostrarStatus(const QString& texto, int ms);

    JanelaPrincipal& m_janela;
    ClienteApi* m_api;
    bool m_religando = false;
    Enlace m_enlaceReligar;
    QString m_qualReligar;
    QString m_nomeQueSai;
    QObject* m_guardaReligar = nullptr; // filho da janela; troca a cada tentativa
};

}
