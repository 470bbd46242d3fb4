#pragma once
#include <QDialog>
#include <QJsonObject>

class QLabel;

namespace zarn {

class ClienteApi;

// "Pareamento do WhatsApp": pergunta ao servidor o estado da sessão do
// gateway de um canal e, enquanto ele não está conectado e oferece um código,
// mostra o QR para o celular ler. Sem timer: consulta ao abrir e a cada
// "Atualizar"; a última resposta a chegar vence. Resposta que chega depois
// de o diálogo morrer é descartada (o diálogo é o contexto do pedido).
class DialogoPareamento : public QDialog {
    Q_OBJECT
public:
    static constexpr int LADO_QR = 300;

    DialogoPareamento(ClienteApi* api, int codigoCanal, QWidget* parent = nullptr);

    void consultar();
    // Aplica uma resposta aos dois rótulos.
    void aplicarResposta(const QJsonObject& resposta);

    QLabel* rotuloEstado = nullptr;
    QLabel* rotuloImagem = nullptr;

private:
    ClienteApi* m_api;
    int m_codigo;
};

}
