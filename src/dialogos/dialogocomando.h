#pragma once
#include <QDialog>
#include <QJsonObject>
#include <QString>
#include <QTimer>

#include "nucleo/tema.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace zarn {

class ClienteApi;

// Janela de um comando num dispositivo: põe o comando na fila do servidor e
// acompanha o status até o fim. Não é modal e se apaga ao fechar.
class DialogoComando : public QDialog {
    Q_OBJECT
public:
    DialogoComando(ClienteApi* api, const QString& titulo, const QString& explicacao, const Tema& tema,
                   QWidget* parent = nullptr);

    // Só um dos três passos é chamado, depois de a janela aparecer.
    void pedirDestinoDoPing(const QJsonObject& base);
    void pedirConfirmacaoDoReinicio(const QJsonObject& base, const QString& nome);
    void pedirConfirmacaoDoSnmp(const QJsonObject& base);

    void enfileirar(const QJsonObject& comando);
    void consultar();
    void terminou(bool);

    // Para os testes não esperarem 2 s por consulta; o programa nunca chama.
    void definirIntervaloConsulta(int ms);

    static constexpr int INTERVALO_MS = 2000;
    static constexpr int MAX_CONSULTAS = 150;

private:
    void montar(const QString& titulo, const QString& explicacao);
    void aoReceberStatus(const QJsonObject& resposta, int geracaoPedido, int ordem);
    void mostrarErroNoStatus(const QString& texto);

    ClienteApi* api = nullptr;
    Tema tema;
    int codigo = 0;
    QVBoxLayout* coluna = nullptr;
    QHBoxLayout* botoes = nullptr;
    QLabel* status = nullptr;
    QPlainTextEdit* saida = nullptr;
    QPushButton* botaoFechar = nullptr;
    QTimer timer;
    int tentativas = 0;
    QJsonObject base;
    QLineEdit* destino = nullptr;
    QComboBox* pacotes = nullptr;
    QPushButton* botaoPingar = nullptr;
    QLineEdit* confirmacao = nullptr;
    QPushButton* botaoReiniciar = nullptr;
    QString nomeEsperado;
    QPushButton* botaoSnmp = nullptr;
    QCheckBox* modoDetalhado = nullptr;

    // Consultas se sobrepõem com servidor lento: cada resposta leva o comando
    // e a ordem da consulta, e só vale se não for mais velha que a mostrada.
    int geracao = 0;
    int ordemMostrada = 0;
    bool statusFinal = false;
    bool desistiu = false;
};

}
