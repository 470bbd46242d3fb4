#pragma once
#include <QDialog>
#include <QJsonObject>
#include <QString>

#include "nucleo/no.h"
#include "nucleo/tema.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace zarn {

class ClienteApi;
struct Mapa;

// Novo enlace entre dois itens do mapa: o tipo e, quando a origem é um
// dispositivo, a interface dele cujo consumo o enlace vai medir.
class DialogoEnlace : public QDialog {
    Q_OBJECT
public:
    DialogoEnlace(ClienteApi* api, const Mapa& mapa, const No& origem, const No& destino, const Tema& tema,
                  QWidget* parent = nullptr);

    // Nome da interface escolhida para as mensagens; vazio sem monitoramento.
    QString interfaceEscolhida() const;

signals:
    void gravou();
    void aviso(QString texto);

private slots:
    void confirmar();

private:
    void montar();
    void carregarInterfaces();
    void preencherInterfaces(const QJsonObject& resposta);

    ClienteApi* api = nullptr;
    No origem;
    No destino;
    Tema tema;
    QComboBox* comboTipo = nullptr;
    QComboBox* comboInterface = nullptr;
    QLabel* dica = nullptr;
    QString dicaCarregando;
    QPushButton* botaoSalvar = nullptr;
    QObject* contextoSalvar = nullptr;
};

}
