#pragma once
#include <QJsonObject>
#include <QScrollArea>

#include "nucleo/no.h"
#include "nucleo/tema.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zarn {

class CartaoMetrica;

// A página da aba Geral da ficha: a linha de status (pílula, latência, idade
// da amostra), os quatro cartões de métrica, a grade "Ficha do dispositivo"
// e o bloco de identificação. Só mostra: quem pede ao servidor é a ficha, que
// usa os widgets publicados abaixo.
class AbaGeral : public QScrollArea {
    Q_OBJECT
public:
    AbaGeral(const No& no, const Tema& tema, bool podeEditar, QWidget* parent = nullptr);

    // Pinta a resposta ao vivo: status, latência, idade, cartões e, quando o
    // cadastro não vem vazio, a grade de fatos. Devolve o "atualizado" lido.
    QString pintar(const QJsonObject& estado, const QJsonObject& series, const QJsonObject& cadastro,
                   const Tema& tema);
    void definirTema(const Tema& tema);

    // Subtítulo do cabeçalho ("tipo · endereço", só as partes não vazias).
    static QString subtitulo(const QString& tipo, const QString& endereco);

    QLabel* pilulaStatus = nullptr;
    QLabel* chipLatencia = nullptr;
    QLabel* rotuloIdade = nullptr;
    CartaoMetrica* cartaoCpu = nullptr;
    CartaoMetrica* cartaoMemoria = nullptr;
    CartaoMetrica* cartaoArmazenamento = nullptr;
    CartaoMetrica* cartaoLatencia = nullptr;
    QGridLayout* gradeFicha = nullptr;
    QLineEdit* editNome = nullptr;
    QLineEdit* editEndereco = nullptr;
    QPushButton* botaoSalvarIdent = nullptr;
    QLabel* avisoIdent = nullptr;

private:
    void pintarFatos(const QJsonObject& cadastro);
    void adicionarFato(int& indice, const QString& titulo, const QString& valor);

    QWidget* m_conteudo;
};

}
