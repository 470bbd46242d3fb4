#pragma once
#include <QJsonObject>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zarn {

// A aba Memória IA da ficha: o resumo que a IA escreveu sobre o equipamento,
// o estado do reconhecimento e o botão que enfileira outro. Só mostra e
// decide o botão; os pedidos e o temporizador são da ficha.
class AbaMemoriaIa : public QWidget {
    Q_OBJECT
public:
    explicit AbaMemoriaIa(QWidget* parent = nullptr);

    // O que uma resposta diz do reconhecimento: em andamento, e se o servidor
    // recusa um novo agora (com um motivo).
    struct Situacao {
        bool rodando = false;
        bool recusado = false;
    };

    // Pinta uma resposta de "/dispositivo.php".
    Situacao aplicar(const QJsonObject& resposta, bool podeEditar);
    // O pedido falhou antes da primeira resposta: a falha no lugar de "carregando…".
    void falhouSeEsperando(const QString& texto);

    QLabel* rotuloMemoriaIa;
    QPlainTextEdit* textoMemoriaIa;
    QPushButton* botaoReconhecer;
    QLabel* rotuloReconhecer;

private:
    // O texto de "nada ainda" só vale depois da primeira resposta.
    bool m_recebida = false;
};

}
