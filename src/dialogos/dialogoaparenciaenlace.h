#pragma once
#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

#include "nucleo/enlace.h"
#include "nucleo/tema.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace zarn {

class ClienteApi;
struct Mapa;

// Tipo, cor e interface monitorada de um enlace do mapa, com prévia ao vivo
// do tipo e da cor e o pedido de religar uma das pontas.
class DialogoAparenciaEnlace : public QDialog {
    Q_OBJECT
public:
    DialogoAparenciaEnlace(ClienteApi* api, const Mapa& mapa, const Enlace& enlace, const Tema& tema,
                           QWidget* parent = nullptr);

    Enlace comoFicaria() const;

    void reject() override;

signals:
    void gravou();
    void previa(zarn::Enlace comoFicaria);
    void religarPedido(zarn::Enlace enlace, QString ponta);

private slots:
    void confirmar();

private:
    void montar();
    void carregarInterfaces();
    void semearInterfaceAtual();
    void marcarCores();
    void emitirPrevia();
    int dispositivoEmVigor() const;
    void mostrarDica(const QString& texto);

    ClienteApi* api = nullptr;
    const Mapa* mapa = nullptr;
    Enlace enlace;
    Tema tema;
    QComboBox* comboTipo = nullptr;
    QString corEscolhida;
    QList<QPushButton*> botoesCor;
    QList<QPair<int, QString>> candidatos;
    QComboBox* comboDispositivo = nullptr;
    QComboBox* comboInterface = nullptr;
    QLabel* rotuloInterface = nullptr;
    QLabel* rotuloErro = nullptr;
    QPushButton* botaoSalvar = nullptr;
    QObject* contextoSalvar = nullptr;
};

}
