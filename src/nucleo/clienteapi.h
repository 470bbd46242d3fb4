#pragma once
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <functional>

#include "nucleo/alerta.h"
#include "nucleo/catalogos.h"
#include "nucleo/dispositivocadastro.h"
#include "nucleo/enlace.h"
#include "nucleo/estado.h"
#include "nucleo/itempainel.h"
#include "nucleo/mapa.h"
#include "nucleo/prefsmapa.h"
#include "nucleo/retornoapi.h"
#include "nucleo/seriesdispositivo.h"
#include "nucleo/sessao.h"

class QNetworkReply;
class QNetworkRequest;

namespace zarn {

// O único caminho até o servidor: endereço, sessão, transporte e uma
// operação por rota. Tudo roda na thread da interface. As respostas de um
// pedido (sucesso, erro, término) rodam sempre depois de a chamada voltar,
// pelo laço de eventos, também quando o pedido nem sai (sem endereço).
class ClienteApi : public QObject {
    Q_OBJECT
public:
    using AoObjeto = std::function<void(const QJsonObject&)>;
    using AoErro = std::function<void(const QString&)>;
    using AoBytes = std::function<void(const QByteArray&)>;
    using AoCredencial = std::function<void(bool, const QString&, const QString&)>;
    // Desfecho de baixarAppParaArquivo. Falhou: o transporte ou o servidor
    // falhou e falhou() já disse; Recusado: o corpo não começa com o início
    // exigido; NaoGravou: o arquivo local não abriu ou não foi escrito inteiro.
    // Só Gravado mexe no arquivo do caminho.
    enum class ResultadoBaixa { Falhou, Gravado, Recusado, NaoGravou };
    using AoBaixar = std::function<void(ResultadoBaixa, qint64 bytes)>;

    explicit ClienteApi(QObject* parent = nullptr);
    ~ClienteApi() override;

    const QString& servidor() const { return m_servidor; }
    const Sessao& sessao() const { return m_sessao; }
    const Catalogos& catalogos() const { return m_catalogos; }
    const PrefsMapa& prefsMapa() const { return m_prefsMapa; }

    void definirServidor(const QString& url);

    // Rotas genéricas sob "/app".
    void buscarApp(const QString& rota, AoObjeto sucesso, const QString& oQue,
                   const QObject* contexto = nullptr, AoErro erro = {});
    void enviarApp(const QString& rota, const QJsonObject& corpo, AoObjeto sucesso,
                   const QString& oQue, const QObject* contexto = nullptr, AoErro erro = {});
    void baixarApp(const QString& rota, AoBytes aoTerminar, const QString& oQue,
                   const QObject* contexto = nullptr);
    // Como baixarApp, mas o corpo vai do socket direto para um QSaveFile no
    // caminho, sem ficar inteiro na memória; o arquivo só é trocado quando
    // tudo chegou com status 200 e o corpo começa com inicioExigido (vazio
    // aceita qualquer corpo). Nada roda depois que o contexto morre.
    void baixarAppParaArquivo(const QString& rota, const QString& caminho,
                              const QByteArray& inicioExigido, AoBaixar aoTerminar,
                              const QString& oQue, const QObject* contexto = nullptr);
    void enviarArquivoApp(const QString& rota, const QString& campo, const QString& caminhoArquivo,
                          AoObjeto aoTerminar, const QString& oQue,
                          const QObject* contexto = nullptr);
    void buscarVersoes(AoObjeto sucesso, const QObject* contexto = nullptr, AoErro erro = {});

    // Sessão.
    void entrar(const QString& usuario, const QString& senha);
    void retomar(const QString& token);
    void sair(std::function<void()> aoTerminar = {});

    // Operações nomeadas.
    void buscarMapa();
    void buscarEstado();
    void buscarInventario(bool credenciais, const RetornoApi& retorno = {});
    // O inventário com usuário, senha e comunidade de cada ativo, entregue só a
    // quem pediu (aoReceber, enquanto o contexto viver), nunca pelo sinal
    // inventarioRecebido: os segredos não chegam às outras telas.
    void buscarInventarioComCredenciais(std::function<void(const QList<DispositivoCadastro>&)> aoReceber,
                                        const QObject* contexto, AoErro erro = {});
    void salvarPosicao(int codigo, bool objeto, int x, int y);
    void salvarPosicaoRede(int codigo, int x, int y);
    void salvarDispositivo(const QJsonObject& dados, const RetornoApi& retorno = {});
    void salvarObjeto(const QJsonObject& dados, const RetornoApi& retorno = {});
    void salvarEnlace(const QJsonObject& dados, const RetornoApi& retorno = {});
    void salvarAparenciaDispositivo(const QJsonObject& dados, const RetornoApi& retorno = {});
    void salvarAparenciaEnlace(const QJsonObject& dados, const RetornoApi& retorno = {});
    void religarEnlace(int codigo, const QString& qual, bool novoObjeto, int novo,
                       const RetornoApi& retorno = {});
    void excluirEnlace(int codigo, const RetornoApi& retorno = {});
    void salvarPrefsMapa(const QJsonObject& prefs, const QObject* contexto = nullptr,
                         AoErro erro = {});
    void buscarSobre(AoObjeto sucesso, const QObject* contexto = nullptr);
    void pedirEnergiaServidor(const QString& acao, const QString& confirmacao,
                              std::function<void(const QString&)> sucesso,
                              const QObject* contexto = nullptr, AoErro erro = {});
    // As respostas chegam pelos sinais; a falha também vai a erro (com o
    // contexto como dono), para a tela trocar o "Carregando…" pela falha.
    void buscarPainel(const QObject* contexto = nullptr, AoErro erro = {});
    void buscarAlertas(const QObject* contexto = nullptr, AoErro erro = {});
    void buscarSeries(int dispositivo, int horas, const QObject* contexto = nullptr, AoErro erro = {});
    void buscarCredencial(const QString& contexto, int codigo, AoCredencial aoTerminar,
                          const QObject* dono = nullptr);

    // O corpo de uma resposta como objeto: vazio quando não é JSON ou não é objeto.
    static QJsonObject lerCorpo(const QByteArray& corpo);

signals:
    void entrou(bool ok, QString erro);
    void retomou(bool ok, bool tokenRecusado, QString erro);
    void mapaRecebido(zarn::Mapa mapa);
    void estadoRecebido(QHash<QString, zarn::Estado> porNo, QHash<int, zarn::Enlace> porEnlace);
    void inventarioRecebido(QList<zarn::DispositivoCadastro> lista);
    void painelRecebido(QList<zarn::ItemPainel> itens);
    void alertasRecebidos(QList<zarn::Alerta> alertas);
    void seriesRecebidas(zarn::SeriesDispositivo series);
    void prefsMapaSalvas(zarn::PrefsMapa prefs);
    void enlaceReligado(int codigo, int amostrasPreservadas);
    void enlaceExcluido(int codigo, int amostrasApagadas);
    void gravou(bool ok, QString oQue, QString erro);
    void falhou(QString mensagem);
    void sessaoExpirou();

private:
    void requisitar(const QString& metodo, const QString& caminho, const QJsonObject& corpo,
                    AoObjeto sucesso, const QString& oQue, const QObject* contexto,
                    AoErro erro);
    void lerSessao(const QJsonObject& resposta, const QString& token);
    // POST de gravação: efeito próprio, "gravou" com o texto de sucesso, depois o retorno.
    void gravar(const QString& caminho, const QJsonObject& corpo, const QString& oQue,
                const QString& textoSucesso, const RetornoApi& retorno,
                std::function<void(const QJsonObject&)> efeito = {});
    QNetworkRequest montarPedido(const QString& caminho, int limiteMs) const;
    void autorizar(QNetworkRequest& pedido, const QString& token) const;
    QString textoSemConexao(QNetworkReply* resposta) const;
    // Resposta de um pedido que não saiu: enfileirada no laço de eventos,
    // para rodar depois de a chamada voltar, e só enquanto o contexto viver.
    void responderDepois(const QObject* contexto, std::function<void()> resposta);

    QNetworkAccessManager m_rede;
    QString m_servidor;
    Sessao m_sessao;
    Catalogos m_catalogos;
    PrefsMapa m_prefsMapa;
    // Pedidos de estado numerados: uma resposta mais velha que a última
    // aplicada chega atrasada e não vale mais.
    quint64 m_estadoPedido = 0;
    quint64 m_estadoAplicado = 0;
};

}
