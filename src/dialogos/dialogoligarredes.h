#pragma once
#include <QDialog>

#include "nucleo/no.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace zarn {

class ClienteApi;
struct Tema;

// "Ligar redes": a ligação lógica entre duas redes da vista raiz.
// Mostra "A  →  B" e o tipo de enlace (catálogo tipos_enlace_rede do
// cliente; sem catálogo o combo fica desabilitado e explica, e o pedido
// segue com tipo vazio). "Ligar" desabilita o botão, mostra "Ligando…" e
// manda POST /app/rede_conexao_salvar.php {origem, destino, tipo}:
// - sucesso: emite redesLigadas() e aceita o diálogo;
// - falha: a mensagem aparece no próprio diálogo, "Ligar" volta e o diálogo
//   fica aberto para outra tentativa.
// "Cancelar" e Esc rejeitam. Quem abre decide o que fazer com o resultado.
// O pedido tem por contexto um filho do diálogo que morre quando o diálogo
// termina sem aceitar ou é destruído: resposta atrasada não toca em nada.
class DialogoLigarRedes : public QDialog {
    Q_OBJECT
public:
    DialogoLigarRedes(ClienteApi* api, const No& a, const No& b, const Tema& tema, QWidget* parent = nullptr);

    void done(int resultado) override;

signals:
    // O servidor gravou a ligação; vem antes do diálogo ser aceito.
    void redesLigadas();

private:
    void ligar();

    ClienteApi* api = nullptr;
    int origem = 0;
    int destino = 0;
    QComboBox* tipos = nullptr;
    QLabel* erro = nullptr;
    QPushButton* botaoLigar = nullptr;
    QObject* contextoPedido = nullptr;
};

}
