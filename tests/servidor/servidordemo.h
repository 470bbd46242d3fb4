#pragma once
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <QStringList>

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
// enquanto o servidor roda. As edições (excluir, colar, ligar, religar,
// aparência, comandos) mudam o mapa em memória: a próxima "/mapa.php" já as
// mostra, e a simulação acompanha o que entrou e saiu.
//
// Atualização do programa: "/versao.php" publica a versão dada em
// definirVersaoApp() (a do próprio cliente, por padrão, que não oferece nada)
// e, com um pacote em definirPacote(), o download dele para a plataforma desta
// máquina, servido pelo próprio demo em CAMINHO_PACOTE.
namespace zarn::teste {

class ServidorDemo : public QObject {
    Q_OBJECT
    // As rotas de cada tela (rotasdemo.h) usam o estado em memória daqui.
    friend void registrarDemoFicha(ServidorDemo&);
    friend void registrarDemoAgente(ServidorDemo&);
    friend void registrarDemoPainel(ServidorDemo&);
    friend void registrarDemoHierarquia(ServidorDemo&);
    friend void registrarDemoCadastros(ServidorDemo&);
    friend void registrarDemoAdministracao(ServidorDemo&);
    friend void registrarDemoVigia(ServidorDemo&);
    friend void registrarDemoComunicacao(ServidorDemo&);

public:
    static constexpr quint16 PORTA_PADRAO = 8090;
    static constexpr const char* VERSAO_APP_PADRAO = "1.0.12";
    static constexpr const char* CAMINHO_PACOTE = "/downloads/tavrin-pacote";

    explicit ServidorDemo(QObject* pai = nullptr);

    // Troca o login de demonstração ("demo"/"demo" até aqui); o anterior deixa de valer.
    void definirLogin(const QString& usuario, const QString& senha);
    bool iniciar(const QHostAddress& endereco, quint16 porta = PORTA_PADRAO);
    ServidorTeste& servidor() { return m_servidor; }

    // Versão do programa anunciada em "/versao.php".
    void definirVersaoApp(const QString& versao);
    // Pacote servido como download da versão anunciada, com SHA-256 e tamanho
    // calculados agora; falso (e erro preenchido) quando o arquivo não abre.
    bool definirPacote(const QString& caminho, QString* erro = nullptr);
    // Com falso, "/app/atualizacoes.php" não anuncia nada (sem a caixa de aviso
    // do administrador, que prende quem roda o cliente sem ninguém na tela).
    void definirAvisoAtualizacao(bool anunciar) { m_avisoAtualizacao = anunciar; }
    // Chave da plataforma desta máquina, como o cliente a calcula.
    static QString plataformaLocal();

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
    RespostaRoteirizada salvarPosicao(const RequisicaoGravada& r);
    RespostaRoteirizada salvarPrefs(const RequisicaoGravada& r);
    RespostaRoteirizada salvarTema(const RequisicaoGravada& r);
    RespostaRoteirizada versoes(const RequisicaoGravada& r) const;

    // Edições do mapa.
    RespostaRoteirizada perdaDoDispositivo(const RequisicaoGravada& r) const;
    // Tira do mapa os enlaces com uma ponta que satisfaz ehPonta; devolve quantos.
    int removerEnlacesDaPonta(const std::function<bool(const QJsonValue&)>& ehPonta);
    RespostaRoteirizada excluirDispositivo(const RequisicaoGravada& r);
    RespostaRoteirizada excluirObjeto(const RequisicaoGravada& r);
    RespostaRoteirizada duplicarDispositivo(const RequisicaoGravada& r);
    RespostaRoteirizada salvarObjeto(const RequisicaoGravada& r);
    RespostaRoteirizada salvarAparenciaDispositivo(const RequisicaoGravada& r);
    RespostaRoteirizada salvarAparenciaRede(const RequisicaoGravada& r);
    RespostaRoteirizada salvarEnlace(const RequisicaoGravada& r);
    RespostaRoteirizada salvarAparenciaEnlace(const RequisicaoGravada& r);
    RespostaRoteirizada religarEnlace(const RequisicaoGravada& r);
    RespostaRoteirizada excluirEnlace(const RequisicaoGravada& r);
    RespostaRoteirizada salvarConexaoRedes(const RequisicaoGravada& r);
    RespostaRoteirizada excluirConexaoRedes(const RequisicaoGravada& r);
    RespostaRoteirizada interfacesAoVivo(const RequisicaoGravada& r) const;

    // Comandos no equipamento: a fila do daemon, andando a cada consulta.
    struct Comando {
        int codigo = 0;
        int dispositivo = 0;
        QString tipo;
        QStringList linhas;  // a saída inteira, que vai aparecendo aos poucos
        QString final;       // "CONCLUIDO" ou "ERRO"
        int consultasAteFim = 3;
        int consultas = 0;
        bool aplicado = false; // efeito no equipamento (o reinício) já feito
    };
    RespostaRoteirizada enfileirarComando(const RequisicaoGravada& r);
    RespostaRoteirizada statusDoComando(const RequisicaoGravada& r);

    // Uma interface de rede como o Coletor a descobriu.
    struct Interface {
        int indice = 0;
        QString nome;
        QString descricao;
        double velocidade = 0;
        int enlace = 0; // enlace monitorado que mede esta interface
    };
    QList<Interface> interfacesDe(int codigo) const;

    QJsonArray lista(const QString& nome) const;
    void trocarLista(const QString& nome, const QJsonArray& itens);
    QJsonObject enlaceDoMapa(int codigo) const;
    QJsonObject objetoDoMapa(int id) const;
    bool pontaExiste(const QJsonValue& ponta) const;
    QString nomeDaPonta(const QJsonValue& ponta) const;
    QJsonObject catalogos() const;
    void recontarSalas();
    void tirarDoOperador(const QString& lista, int codigo);
    void porNoOperador(const QString& lista, int codigo);
    int novoCodigo(const QString& lista);

    // Segredos que os botões "Mostrar" buscam em "/app/credencial_ver.php":
    // cada área registra o leitor dos seus contextos; o leitor recebe o código pedido.
    using LeitorCredencial = std::function<RespostaRoteirizada(const RequisicaoGravada&, int codigo)>;
    void definirCredencial(const QString& contexto, LeitorCredencial leitor);
    RespostaRoteirizada verCredencial(const RequisicaoGravada& r) const;

    QJsonObject dispositivoDoMapa(int codigo) const;
    QString nomeNaLista(const QString& lista, int codigo) const;
    QString rotuloDoTipo(const QString& tipo) const;

    ServidorTeste m_servidor;
    QString m_usuario;
    QString m_senha; // a do login de demonstração (a troca da própria senha confere)
    QJsonObject m_dadosUsuario;
    QJsonObject m_mapa;     // a resposta de "/mapa.php", com as posições salvas
    QJsonObject m_cadastro; // por código de dispositivo
    // A hierarquia (demohierarquia.cpp): "estados" [{codigo, nome, sigla, ...}],
    // "cidades" [{codigo, nome, estado (código), descricao, ...}] e "empresas"
    // [{codigo, nome, cidade (código), endereco, ...}]. As salas são as de
    // m_mapa["salas"], cada uma com "empresa_codigo"; as redes do mapa guardam
    // o nome da cidade em "cidade".
    QJsonObject m_hierarquia;
    QString m_tema = QStringLiteral("escuro");
    SimulacaoDemo m_simulacao;
    QHash<int, Comando> m_comandos;
    int m_ultimoComando = 0;
    // Maiores códigos já usados: um código excluído não volta para outro item.
    QHash<QString, int> m_ultimoCodigo;
    QHash<QString, LeitorCredencial> m_credenciais;

    QString m_versaoApp = QString::fromLatin1(VERSAO_APP_PADRAO);
    QByteArray m_pacote;
    QString m_pacoteSha256;
    bool m_avisoAtualizacao = true;
};

} // namespace zarn::teste
