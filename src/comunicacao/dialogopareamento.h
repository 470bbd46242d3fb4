#pragma once
#include <QDialog>
#include <QJsonObject>

class QImage;
class QLabel;

namespace zarn {

class ClienteApi;

// "Pareamento do WhatsApp": pergunta ao servidor o estado da sessão do
// gateway de um canal e, enquanto ele não está conectado e oferece um código,
// mostra o QR para o celular ler. Sem timer: consulta ao abrir e a cada
// "Atualizar"; a última resposta a chegar vence. Resposta que chega depois
// de o diálogo morrer é descartada (o diálogo é o contexto do pedido).
//
// O celular só lê o código com uma margem clara em volta e módulos nítidos:
// a imagem vai sobre um fundo branco com MARGEM_CLARA em cada lado, e cada
// módulo do código vira um número inteiro de pixels (nunca uma fração, que
// borraria as bordas). Quando a imagem chega o diálogo toma o tamanho que
// ela e o texto pedem, e nada fica por cima de nada.
class DialogoPareamento : public QDialog {
    Q_OBJECT
public:
    static constexpr int LADO_QR = 300;
    static constexpr int MARGEM_CLARA = 16;
    // Nenhum código de gateway passa disto de lado; acima, não se lê módulo a módulo.
    static constexpr int LADO_MAXIMO_LIDO = 2048;

    // A imagem do gateway pronta para o celular: módulos inteiros, no máximo
    // LADO_QR com a margem, sobre branco. Uma grade que nem com módulos de
    // 1 px cabe no quadro, ou uma imagem de mais de LADO_MAXIMO_LIDO de lado,
    // vai inteira, escalada para caber em LADO_QR.
    static QImage imagemParaLeitura(const QImage& original);
    // Quantos pixels tem um módulo da imagem (o maior divisor comum dos
    // trechos de uma cor só entre as bordas); 1 quando não se vê.
    static int pixelsPorModulo(const QImage& imagem);

    DialogoPareamento(ClienteApi* api, int codigoCanal, QWidget* parent = nullptr);

    void consultar();
    // Aplica uma resposta aos dois rótulos.
    void aplicarResposta(const QJsonObject& resposta);

    QLabel* rotuloEstado = nullptr;
    QLabel* rotuloImagem = nullptr;

private:
    static QImage escaladaParaCaber(const QImage& imagem);
    // Cresce até caber o texto e a imagem (a altura do texto depende da largura).
    void ajustarAoConteudo();

    ClienteApi* m_api;
    int m_codigo;
    bool m_respondeu = false;
};

}
