#pragma once
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include "servidor/requisicaogravada.h"
#include "servidor/respostaroteirizada.h"

class QTcpSocket;

namespace zarn::teste {

class MotorHttp;

// Servidor HTTP de mentira para os testes, em 127.0.0.1. Grava cada
// requisição, responde o que o teste roteirizou rota a rota e guarda o
// estado de sessão do protocolo (entrar, conferir sessão, sair).
//
// Precedência: rota roteirizada > rotas de sessão embutidas > 404 vazio.
// Toda rota roteirizada confere o "Authorization: Bearer <token>" e responde
// 401 quando falta ou não vale, salvo se a resposta tem exigeToken falso, se
// o teste desligou a conferência (definirExigeToken(false)) ou se a rota é
// das que nunca levam token válido ("/autenticacao.php", "/sessao.php",
// "/versao.php").
class ServidorTeste : public QObject {
    Q_OBJECT
public:
    // Resposta calculada na hora, para rotas cujo conteúdo muda com o tempo.
    using Manipulador = std::function<RespostaRoteirizada(const RequisicaoGravada&)>;

    explicit ServidorTeste(QObject* pai = nullptr);
    ~ServidorTeste() override;

    bool iniciar(quint16 porta = 0);
    bool iniciar(const QHostAddress& endereco, quint16 porta);
    quint16 porta() const { return m_porta; }
    QString base() const;

    // Gravação.
    QList<RequisicaoGravada> requisicoes() const { return m_requisicoes; }
    void limparRequisicoes() { m_requisicoes.clear(); }
    int contar(const QString& metodo, const QString& caminho) const;
    // Roda o laço de eventos até haver ao menos n requisições gravadas.
    bool esperarRequisicoes(int n, int ms = 5000);

    // Roteiro. metodo "*" vale para qualquer método; caminho sem consulta.
    void roteirizar(const QString& metodo, const QString& caminho, const RespostaRoteirizada& r);
    // Responde a fila em ordem; a última se repete.
    void roteirizarFila(const QString& metodo, const QString& caminho,
                        const QList<RespostaRoteirizada>& fila);
    void roteirizarFuncao(const QString& metodo, const QString& caminho, Manipulador m,
                          bool exigeToken = true);
    // Responde 200 com o conteúdo de um arquivo do disco, lido aos pedaços
    // conforme o socket escoa: um corpo de gigabytes nunca fica inteiro na
    // memória do servidor. Arquivo que não abre responde 404.
    void roteirizarArquivo(const QString& metodo, const QString& caminho, const QString& arquivo,
                           const QByteArray& tipo = "application/octet-stream");
    void limparRoteiro();

    // Estado de sessão.
    void definirUsuario(const QString& usuario, const QString& senha, const QJsonObject& dadosUsuario);
    // Tira o login e revoga os tokens dele.
    void removerUsuario(const QString& usuario);
    void definirExigeToken(bool exige) { m_exigeToken = exige; }
    QStringList tokensValidos() const { return m_tokens.keys(); }
    // As rotas roteirizadas, "METODO caminho".
    QStringList rotas() const { return m_rotas.keys(); }
    void revogarTodos() { m_tokens.clear(); }
    // Login dono do token, vazio quando o token não vale.
    QString usuarioDoToken(const QByteArray& token) const;

    // Gancho: vê cada resposta já pronta, antes de ela ir ao socket, e pode
    // trocá-la ou alterá-la (o modo de falhas do demo vive disto).
    using Alterador = std::function<void(const RequisicaoGravada&, RespostaRoteirizada&)>;
    void definirAlterador(Alterador alterador) { m_alterador = std::move(alterador); }
    // Gancho de antes: vê cada requisição antes da rota; quando preenche a
    // resposta e devolve verdadeiro, a rota nem roda (um salvamento recusado
    // não grava nada). A resposta dele ainda passa pelo alterador.
    using Porteiro = std::function<bool(const RequisicaoGravada&, RespostaRoteirizada&)>;
    void definirPorteiro(Porteiro porteiro) { m_porteiro = std::move(porteiro); }

    // Requisições aceitas cuja resposta ainda não saiu nem teve a conexão
    // caída; e o maior número visto ao mesmo tempo.
    int emVoo() const { return m_emVoo; }
    int maxEmVoo() const { return m_maxEmVoo; }

    // Segura as respostas de um caminho (sem consulta) até soltar: o teste vê
    // a tela esperando. Soltar manda as seguradas, na ordem, e para de segurar.
    void segurar(const QString& caminho) { m_segurados.insert(caminho, {}); }
    void soltar(const QString& caminho);
    int seguradas(const QString& caminho) const { return int(m_segurados.value(caminho).size()); }

signals:
    void requisicaoRecebida(const zarn::teste::RequisicaoGravada& requisicao);

private:
    friend class MotorHttp;

    struct Rota {
        QList<RespostaRoteirizada> fila;
        Manipulador manipulador;
        bool exigeToken = true; // só vale para o manipulador
        QString arquivo;        // corpo lido do disco (roteirizarArquivo)
    };
    struct Conta {
        QString senha;
        QJsonObject dados;
    };

    void tratar(RequisicaoGravada req, QTcpSocket* socket);
    Rota* acharRota(const RequisicaoGravada& req);
    RespostaRoteirizada embutida(const RequisicaoGravada& req);
    bool tokenAceito(const RequisicaoGravada& req, bool exigeToken) const;
    void agendar(QTcpSocket* socket, const RespostaRoteirizada& r, bool fecharDepois,
                 const QString& arquivo = {});

    std::unique_ptr<MotorHttp> m_motor;
    QHostAddress m_endereco;
    quint16 m_porta = 0;
    bool m_exigeToken = true;
    QList<RequisicaoGravada> m_requisicoes;
    QHash<QString, Rota> m_rotas; // chave: "METODO caminho"
    QHash<QString, Conta> m_contas;
    QHash<QString, QString> m_tokens; // token -> login
    Alterador m_alterador;
    Porteiro m_porteiro;
    struct Segurada {
        QPointer<QTcpSocket> socket;
        RespostaRoteirizada resposta;
        bool fechar = false;
        QString arquivo;
    };
    QHash<QString, QList<Segurada>> m_segurados;
    int m_emVoo = 0;
    int m_maxEmVoo = 0;
};

} // namespace zarn::teste
