#pragma once
#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include "servidor/servidorteste.h"
#include "servidor/simulacaodemo.h"

// Servidor de demonstração: roda o cliente contra respostas de exemplo sem
// um servidor de monitoramento de verdade (tavrin-servidor-demo).
//
// Como acrescentar uma rota (tudo em ServidorDemo::registrarRotas):
//
//  * Resposta fixa: ponha o JSON em tests/servidor/amostras/<nome>.json (entra
//    sozinho nos recursos, em ":/amostras/<nome>.json") e registre
//        rotaArquivo("GET", "/mapa.php", "mapa.json");
//    O caminho é o da requisição sem a consulta. Rotas sob "/app" levam o
//    prefixo: rotaArquivo("GET", "/app/dashboard.php", "dashboard.json").
//
//  * Resposta viva (estado que muda com o tempo, algo que depende do corpo ou
//    da consulta): escreva um método privado que devolve RespostaRoteirizada
//    e registre
//        rotaManipulador("GET", "/estado.php",
//                        [this](const RequisicaoGravada& r) { return estadoAgora(r); });
//    O manipulador roda na thread do servidor a cada requisição; guarde o
//    estado vivo como membro de ServidorDemo. lerAmostra() dá o JSON de um
//    arquivo de amostras para partir dele.
//
// Toda rota exige o token da sessão, salvo quando registrada com exigeToken
// falso. "/autenticacao.php", "/sessao.php" e "/app/logout.php" vêm do
// ServidorTeste, com o login dado em definirLogin().
//
// O site de exemplo: o mapa (amostras/mapa.json) é a fonte de verdade de
// redes, dispositivos, objetos e enlaces; o cadastro (amostras/dispositivos.json)
// completa o inventário; o estado vivo, o painel, os alertas e as séries saem
// de SimulacaoDemo. Posições, preferências do mapa e tema ficam na memória
// enquanto o servidor roda.
namespace zarn::teste {

class ServidorDemo : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 PORTA_PADRAO = 8090;

    explicit ServidorDemo(QObject* pai = nullptr);

    // Troca o login de demonstração ("demo"/"demo" até aqui); o anterior deixa de valer.
    void definirLogin(const QString& usuario, const QString& senha);
    bool iniciar(const QHostAddress& endereco, quint16 porta = PORTA_PADRAO);
    ServidorTeste& servidor() { return m_servidor; }

    // Conteúdo de ":/amostras/<nome>"; vazio quando não existe.
    static QByteArray lerAmostra(const QString& nome);
    static QJsonObject lerAmostraJson(const QString& nome);

protected:
    void rotaArquivo(const QString& metodo, const QString& caminho, const QString& amostra,
                     bool exigeToken = true);
    void rotaManipulador(const QString& metodo, const QString& caminho,
                         ServidorTeste::Manipulador m, bool exigeToken = true);

private:
    void registrarRotas();

    RespostaRoteirizada estadoAgora();
    RespostaRoteirizada inventario(const RequisicaoGravada& r) const;
    RespostaRoteirizada painel() const;
    RespostaRoteirizada alertas() const;
    RespostaRoteirizada series(const RequisicaoGravada& r) const;
    RespostaRoteirizada consumo(const RequisicaoGravada& r) const;
    RespostaRoteirizada salvarPosicao(const RequisicaoGravada& r);
    RespostaRoteirizada salvarPrefs(const RequisicaoGravada& r);
    RespostaRoteirizada salvarTema(const RequisicaoGravada& r);

    QJsonObject dispositivoDoMapa(int codigo) const;
    QString nomeNaLista(const QString& lista, int codigo) const;
    QString rotuloDoTipo(const QString& tipo) const;

    ServidorTeste m_servidor;
    QString m_usuario;
    QJsonObject m_dadosUsuario;
    QJsonObject m_mapa;     // a resposta de "/mapa.php", com as posições salvas
    QJsonObject m_cadastro; // por código de dispositivo
    QString m_tema = QStringLiteral("escuro");
    SimulacaoDemo m_simulacao;
};

} // namespace zarn::teste
