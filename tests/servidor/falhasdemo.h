#pragma once
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <memory>

class QCommandLineParser;

namespace zarn::teste {

class ServidorTeste;
struct RequisicaoGravada;
struct RespostaRoteirizada;

// Modo de falhas do servidor de demonstração: estraga uma parte sorteada das
// respostas como um servidor ruim num enlace ruim faria (atraso além do
// limite do cliente, HTTP 500, JSON quebrado ou cortado, tipos trocados,
// respostas enormes, conexão fechada no meio, sessão revogada) e conta o que
// fez, para quem testa conferir que o cliente relatou cada coisa. Também
// recusa salvamentos (400 com "mensagem" ou com "erros", 403 e 409) antes de
// eles gravarem.
//
// Com a mesma semente, a n-ésima requisição recebe sempre a mesma falha.
// As rotas de sessão e a das figuras nunca falham.
class FalhasDemo : public QObject {
    Q_OBJECT
public:
    enum Tipo {
        Atraso,          // a resposta certa, 32 a 36 s depois (o cliente desiste aos 20 s)
        Erro500Mensagem, // 500 com "mensagem"
        Erro500Erros,    // 500 com "erros" (que vale mais que a "mensagem")
        Erro500Vazio,    // 500 sem texto nenhum
        JsonQuebrado,    // 200 com corpo que não é JSON
        JsonTruncado,    // 200 com metade do corpo (comprimento certo)
        OkTexto,         // "ok": "true" em vez do booleano
        TiposTrocados,   // listas e números como texto; "ok" continua verdadeiro
        Enorme,          // a resposta certa com alguns MB a mais
        Corte,           // cabeçalhos e metade do corpo, e a conexão cai
        SessaoExpirada,  // 401 com os tokens revogados
        // As recusas só caem em salvamentos (POST a uma rota "..._salvar.php"),
        // antes da rota rodar: nada é gravado.
        Recusa400Mensagem, // 400 com "mensagem"
        Recusa400Erros,    // 400 com "erros" (que vale mais que a "mensagem")
        Recusa403,         // 403 com "mensagem": o perfil não pode
        Recusa409,         // 409 com "mensagem": o registro mudou no meio
        QUANTIDADE_TIPOS
    };
    static constexpr int PRIMEIRA_RECUSA = Recusa400Mensagem;

    struct Config {
        double taxa = 0;             // parte das requisições (0..1) que recebe uma falha
        quint32 semente = 1;
        QList<double> pesos;         // peso de cada tipo no sorteio (sem a sessão); vazio: todos 1
        qint64 inicioMs = 0;         // nenhuma falha antes disso (conta do início do servidor)
        double taxaSessao = 0.002;   // chance de um 401 em cada requisição
        qint64 sessaoAposMs = 0;     // o 401 só depois disso
        int maxSessao = 1;           // quantos 401 no máximo (o 401 encerra o cliente)
        double taxaRecusa = 0;       // parte dos salvamentos (0..1) recusada, depois de inicioMs
    };

    // Um tipo sorteado para uma requisição.
    struct Registro {
        qint64 ms = 0;
        QString rota; // "GET /estado.php"
        Tipo tipo = Atraso;
        // A mesma rota chegou de novo logo depois: o cliente HTTP repete
        // sozinho um pedido cuja conexão caiu no meio da resposta.
        bool repetida = false;
    };

    static const QString MENSAGEM_500;
    static const QStringList ERROS_500;
    static const QString MENSAGEM_SESSAO;
    static const QString ROTA_FIGURAS;
    static const QString MENSAGEM_RECUSA;
    static const QStringList ERROS_RECUSA;
    static const QString MENSAGEM_403;
    static const QString MENSAGEM_409;

    // O texto que o cliente tira de cada recusa (o que um formulário mostra);
    // vazio para os outros tipos.
    static QString textoDaRecusa(Tipo tipo);
    static bool ehRecusa(Tipo tipo) { return tipo >= PRIMEIRA_RECUSA && tipo < QUANTIDADE_TIPOS; }
    // Um salvamento: POST a uma rota terminada em "_salvar.php".
    static bool ehSalvamento(const RequisicaoGravada& req);

    static QString nome(Tipo tipo);
    // -1 quando o nome não é de tipo nenhum.
    static int tipoDoNome(const QString& nome);

    // Vive menos que o servidor: ao sair, tira o gancho e a rota das figuras.
    FalhasDemo(ServidorTeste& servidor, const Config& config, QObject* pai = nullptr);
    ~FalhasDemo() override;

    const Config& config() const { return m_config; }
    int requisicoes() const { return m_requisicoes; }
    int falhas(Tipo tipo) const { return m_falhas[tipo]; }
    const QList<Registro>& registro() const { return m_registro; }

    // As figuras: requisições por rota, falhas por tipo, em voo agora e o máximo,
    // e o registro das falhas. Também em GET ROTA_FIGURAS, sem token.
    QJsonObject figuras() const;
    QString figurasEmTexto() const;

    // Opções do tavrin-servidor-demo.
    static void acrescentarOpcoes(QCommandLineParser& opcoes);
    // Nulo sem "--falhas"; com opção inválida, nulo e o motivo em erro.
    static std::unique_ptr<FalhasDemo> daLinhaDeComando(const QCommandLineParser& opcoes,
                                                        ServidorTeste& servidor, QString& erro);
    // Imprime as figuras na saída padrão ao sair, em SIGUSR1 e em SIGINT/SIGTERM
    // (que também encerram).
    void imprimirAoSair();

private:
    void alterar(const RequisicaoGravada& req, RespostaRoteirizada& r);
    bool recusar(const RequisicaoGravada& req, RespostaRoteirizada& r);
    void registrar(const QString& rota, qint64 agora, Tipo tipo);
    Tipo sortearTipo();
    Tipo sortearRecusa();
    void aplicar(Tipo tipo, RespostaRoteirizada& r);
    void imprimir() const;

    ServidorTeste& m_servidor;
    Config m_config;
    QRandomGenerator m_sorteio;
    QElapsedTimer m_relogio;
    int m_requisicoes = 0;
    QHash<QString, int> m_porRota;
    int m_falhas[QUANTIDADE_TIPOS] = {};
    QList<Registro> m_registro;
    // Último corte por rota: (ms, número do registro desde o início).
    QHash<QString, QPair<qint64, qint64>> m_cortes;
    qint64 m_registrados = 0;
};

} // namespace zarn::teste
