#include "servidor/servidordemo.h"

#include <QFile>
#include <QJsonDocument>

namespace zarn::teste {

ServidorDemo::ServidorDemo(QObject* pai) : QObject(pai), m_servidor(this)
{
    definirLogin(QStringLiteral("demo"), QStringLiteral("demo"));
    registrarRotas();
}

void ServidorDemo::definirLogin(const QString& usuario, const QString& senha)
{
    if (!m_usuario.isEmpty())
        m_servidor.removerUsuario(m_usuario);
    m_usuario = usuario;
    QJsonObject dados = lerAmostraJson(QStringLiteral("usuario_demo.json"));
    dados.insert(QStringLiteral("usuario"), usuario);
    m_servidor.definirUsuario(usuario, senha, dados);
}

bool ServidorDemo::iniciar(const QHostAddress& endereco, quint16 porta)
{
    return m_servidor.iniciar(endereco, porta);
}

QByteArray ServidorDemo::lerAmostra(const QString& nome)
{
    QFile arquivo(QStringLiteral(":/amostras/") + nome);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    return arquivo.readAll();
}

QJsonObject ServidorDemo::lerAmostraJson(const QString& nome)
{
    return QJsonDocument::fromJson(lerAmostra(nome)).object();
}

void ServidorDemo::rotaArquivo(const QString& metodo, const QString& caminho,
                               const QString& amostra, bool exigeToken)
{
    RespostaRoteirizada r;
    r.corpo = lerAmostra(amostra);
    // Amostra que falta é erro de quem registrou a rota: responde 500 para aparecer logo.
    if (r.corpo.isEmpty()) {
        r.status = 500;
        r.corpo = QJsonDocument(QJsonObject{{"ok", false},
                                            {"mensagem", QStringLiteral("amostra ausente: ") + amostra}})
                      .toJson(QJsonDocument::Compact);
    }
    r.exigeToken = exigeToken;
    m_servidor.roteirizar(metodo, caminho, r);
}

void ServidorDemo::rotaManipulador(const QString& metodo, const QString& caminho,
                                   ServidorTeste::Manipulador m, bool exigeToken)
{
    m_servidor.roteirizarFuncao(metodo, caminho, std::move(m), exigeToken);
}

void ServidorDemo::registrarRotas()
{
    // Sessão: embutida no ServidorTeste.
    rotaArquivo(QStringLiteral("GET"), QStringLiteral("/versao.php"), QStringLiteral("versao.json"),
                false);
}

} // namespace zarn::teste
