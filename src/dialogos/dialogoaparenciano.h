#pragma once
#include <QDialog>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

#include "nucleo/no.h"
#include "nucleo/tema.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace zarn {

class ClienteApi;

// Peças que os diálogos de aparência (nó, rede, enlace) montam igual.

// Rótulo "Tamanho", a barra 0..100 no valor inicial e a linha dela, no fim
// da coluna. Cada mexida mostra o número novo e chama aoMexer.
void barraDeTamanho(QWidget* pai, QVBoxLayout* coluna, int inicial, QSlider*& barra, QLabel*& valor,
                    const std::function<void()>& aoMexer);

// Grade de cores, seis por linha. Cor vazia é o botão "Auto" (dicaAuto no
// tooltip). Cada botão leva a cor na propriedade "cor"; o clique chama aoEscolher.
QWidget* gradeDeCores(QWidget* pai, const QStringList& cores, const QString& dicaAuto, const Tema& tema,
                      QList<QPushButton*>& botoes, const std::function<void(const QString&)>& aoEscolher);

// Marca o botão cuja cor é exatamente a escolhida; desmarca os outros.
void marcarBotoesDeCor(const QList<QPushButton*>& botoes, const QString& escolhida);

// Cor como "#rrggbb" em minúsculas; vazio quando inválida.
QString textoDaCor(const QColor& cor);

// "Nearest" dos tamanhos: metades para longe do zero.
int arredondar(double v);

// Aparência de um dispositivo ou objeto do mapa, com prévia ao vivo.
class DialogoAparenciaNo : public QDialog {
    Q_OBJECT
public:
    DialogoAparenciaNo(ClienteApi* api, const No& no, const Tema& tema, QWidget* parent = nullptr);

    // O nó com as escolhas atuais aplicadas; não mexe no diálogo.
    No comoFicaria() const;
    // Largura e altura da forma na escala 0..100.
    static QSize dimensoesDaEscala(const QString& forma, int escala);

    void reject() override;

signals:
    void gravou();
    void previa(zarn::No comoFicaria);

private slots:
    void confirmar();

private:
    void montar();
    QWidget* montarAbaAparencia();
    QWidget* montarAbaImagens();
    void sincronizarImagem();
    void emitirPrevia();
    QString formaEmVigor() const;
    // Só a barra (ou a troca de forma) refaz o tamanho; senão fica o gravado,
    // quando há um (largura e altura acima de 0).
    bool tamanhoPelaBarra() const;

    ClienteApi* api = nullptr;
    No no;
    Tema tema;
    QLineEdit* campoNome = nullptr;
    QComboBox* comboForma = nullptr;
    QCheckBox* checkExibirNome = nullptr;
    QSlider* barraTamanho = nullptr;
    QLabel* rotuloTamanho = nullptr;
    QString corEscolhida;
    QList<QPushButton*> botoesCor;
    QString imagemEscolhida;
    QList<QToolButton*> botoesImagem;
    QCheckBox* checkSoImagem = nullptr;
    QComboBox* comboPosicao = nullptr;
    QSlider* barraEscala = nullptr;
    QLabel* rotuloEscala = nullptr;
    QLabel* rotuloErro = nullptr;
    QPushButton* botaoSalvar = nullptr;
    QObject* contextoSalvar = nullptr;
    bool barraMexida = false;
    int formaInicial = -1;
};

}
