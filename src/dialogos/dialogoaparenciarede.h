#pragma once
#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QString>

#include "nucleo/no.h"
#include "nucleo/tema.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;

namespace zarn {

class ClienteApi;

// Aparência de uma rede na vista de todas as redes: nome, tamanho, cor e
// glifo, com prévia ao vivo.
class DialogoAparenciaRede : public QDialog {
    Q_OBJECT
public:
    DialogoAparenciaRede(ClienteApi* api, const No& rede, const Tema& tema, QWidget* parent = nullptr);

    No comoFicaria() const;
    // Miniatura 64 x 40 do hexágono com o glifo, na cor fixa dos botões.
    static QPixmap miniatura(const QString& glifo);

    void reject() override;

signals:
    void gravou();
    void previa(zarn::No comoFicaria);

private slots:
    void confirmar();

private:
    void montar();
    void sincronizarGlifo();
    void emitirPrevia();
    QSize tamanhoEmVigor() const;

    ClienteApi* api = nullptr;
    No rede;
    Tema tema;
    QLineEdit* campoNome = nullptr;
    QSlider* barraTamanho = nullptr;
    QLabel* rotuloTamanho = nullptr;
    QString corEscolhida;
    QList<QPushButton*> botoesCor;
    QString glifoEscolhido;
    QList<QToolButton*> botoesGlifo;
    QLabel* rotuloErro = nullptr;
    QPushButton* botaoSalvar = nullptr;
    QObject* contextoSalvar = nullptr;
    bool barraMexida = false;
};

}
