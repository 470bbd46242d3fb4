#pragma once
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include "nucleo/tema.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;
class QUrl;

namespace zarn {

class ClienteApi;

// A conversa com o agente de IA do servidor sobre um dispositivo: a página da
// aba "Assistente de IA" da ficha. O operador escreve um pedido; o agente
// responde consultas na hora e transforma mudanças em propostas, que só se
// aplicam depois de aprovadas (uma crítica pede o nome do dispositivo
// digitado). Enquanto algo roda no servidor o histórico é pedido de novo a
// cada 2,5 s. Tudo o que o servidor escreve vai para a página escapado; só os
// links "decidir://" que a própria página gerou, para uma proposta que
// espera decisão e que o operador pode decidir, fazem alguma coisa.
//
// Resultados e avisos saem pelo sinal aviso (a ficha mostra); o painel nunca
// abre caixa de mensagem. O painel é o contexto de todos os pedidos: nada
// chega depois que ele some.
class PainelAgenteIA : public QWidget {
    Q_OBJECT
public:
    static constexpr int MAX_CARACTERES_PEDIDO = 2000;
    static constexpr int INTERVALO_CONSULTA_MS = 2500;

    PainelAgenteIA(ClienteApi* api, int dispositivo, const QString& nomeDispositivo, const Tema& tema,
                   QWidget* parent = nullptr);

    // Refaz a folha de estilo e a página no tema novo (e pede o histórico).
    void definirTema(const Tema& tema);
    // Pedido pronto vindo da ficha: liga o Modo Detalhado e envia; sem direito
    // ou com o assistente indisponível, só explica pelo aviso.
    void perguntar(const QString& pedido);

    // Pede o histórico (nada sem o direito de editar dispositivos).
    void atualizar();

signals:
    void aviso(QString texto);

public slots:
    // Envia o texto do campo de pedido.
    void enviarPedido();

private:
    void montar();
    void consultarDisponibilidade();
    void aoClicarNaConversa(const QUrl& url);
    void decidir(int interacao, const QString& acao, const QString& confirmacao);
    void aoReceberHistorico(const QJsonObject& resposta);
    void desenharConversa(const QJsonArray& itens);
    QString folhaDaConversa() const;
    void pedirRedesenho();
    void liberarEnvio();
    void atualizarTextoDeEstado();

    ClienteApi* m_api;
    int m_dispositivo;
    QString m_nomeDispositivo;
    Tema m_tema;
    QLabel* m_rotuloEstado = nullptr;
    QTextBrowser* m_conversa = nullptr;
    QCheckBox* m_modoDetalhado = nullptr;
    QPlainTextEdit* m_campoPedido = nullptr;
    QPushButton* m_botaoEnviar = nullptr;
    QLabel* m_rotuloMotivo = nullptr;
    QString m_motivoIndisponivel;
    QLabel* m_rotuloSoLeitura = nullptr;
    QTimer m_temporizador;
    QHash<int, bool> m_aguardandoDecisao;
    QSet<int> m_decisoesEmEnvio;
    QJsonArray m_itens;
    bool m_podeAprovar = false;
    bool m_podeAlterar = true;
    bool m_podeEditar = false;
    QString m_assinatura;
};

}
