#pragma once
#include <QJsonObject>
#include <QList>
#include <QWidget>

#include "cadastros/plantasala.h"
#include "nucleo/tema.h"

class QLabel;

namespace zarn {

class ClienteApi;

// A janela de uma sala: cabeçalho (sala, empresa, cidade), a planta com os
// dispositivos e um rodapé que diz quantos são e o que o perfil pode fazer
// (e, numa sala de mais de MAX_ITENS_PLANTA, quantos ficaram fora da planta).
// Carrega a sala uma vez, ao nascer ("/sala.php" sob "/app"); grava a posição
// de uma caixa solta na planta (que é da planta, não do mapa) e repassa o
// duplo clique como dispositivoAberto. Apaga-se ao fechar; respostas que
// chegam depois disso se perdem.
class JanelaSala : public QWidget {
    Q_OBJECT
public:
    JanelaSala(ClienteApi* api, int sala, const QString& nome, const Tema& tema, QWidget* parent = nullptr);

    void definirTema(const Tema& tema);
    int sala() const { return m_sala; }
    QString nome() const { return m_nome; }
    PlantaSala* planta() const { return m_planta; }

    // A planta tem lugar para poucas caixas: de uma lista de milhares, montar
    // e pintar todas travaria a janela, e elas cairiam umas sobre as outras.
    static constexpr int MAX_ITENS_PLANTA = 200;

    // Os itens da planta como a resposta da sala os traz, na ordem dela: só
    // os que são objetos, no máximo MAX_ITENS_PLANTA; quantos ficaram de fora
    // vai em deFora, quando dado.
    static QList<ItemPlanta> lerItens(const QJsonObject& resposta, int* deFora = nullptr);

signals:
    void aviso(QString texto);
    void dispositivoAberto(int codigo, QString nome);

private:
    void montar();
    void carregar();
    void aplicar(const QJsonObject& resposta);
    void salvarPosicao(int codigo, int x, int y);

    ClienteApi* m_api;
    int m_sala;
    QString m_nome;
    Tema m_tema;
    PlantaSala* m_planta = nullptr;
    QLabel* m_titulo = nullptr;
    QLabel* m_rodape = nullptr;
};

}
