#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>

#include "servidor/servidordemo.h"

using zarn::teste::ServidorDemo;

namespace {

struct Resultado {
    int status = 0;
    QJsonObject json;
    QByteArray corpo;
};

Resultado pedir(const QString& metodo, const QString& url, const QByteArray& corpo = {},
                const QByteArray& token = {})
{
    QNetworkAccessManager rede;
    QNetworkRequest req{QUrl(url)};
    req.setTransferTimeout(5000);
    req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (!token.isEmpty())
        req.setRawHeader("Authorization", "Bearer " + token);
    QNetworkReply* resp = metodo == QLatin1String("GET") ? rede.get(req) : rede.post(req, corpo);
    QEventLoop laco;
    QObject::connect(resp, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    laco.exec();
    Resultado r;
    r.status = resp->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.corpo = resp->readAll();
    r.json = QJsonDocument::fromJson(r.corpo).object();
    delete resp;
    return r;
}

QByteArray credenciais(const QString& usuario, const QString& senha)
{
    return QJsonDocument(QJsonObject{{"usuario", usuario}, {"senha", senha}, {"cliente", "cliente-cpp"}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

class TstServidorDemo : public QObject {
    Q_OBJECT
private slots:
    void loginDemoEAdministradorComTodosOsModulos();
    void versaoSemToken();
    void loginTrocadoPelaLinhaDeComando();
};

void TstServidorDemo::loginDemoEAdministradorComTodosOsModulos()
{
    ServidorDemo demo;
    QVERIFY(demo.iniciar(QHostAddress::LocalHost, 0));
    const QString base = demo.servidor().base();

    QCOMPARE(pedir("POST", base + "/autenticacao.php", credenciais("demo", "errada")).status, 401);

    const Resultado r = pedir("POST", base + "/autenticacao.php", credenciais("demo", "demo"));
    QCOMPARE(r.status, 200);
    QCOMPARE(r.json.value("ok").toBool(), true);
    const QJsonObject usuario = r.json.value("usuario").toObject();
    QCOMPARE(usuario.value("usuario").toString(), QStringLiteral("demo"));
    QCOMPARE(usuario.value("permissao").toString(), QStringLiteral("ADMINISTRADOR"));
    QVERIFY(usuario.value("codigo").toInt() > 0);

    // Cada módulo com as ações que o cliente pergunta.
    const QHash<QString, QStringList> exigidas{
        {"mapa", {"ver", "editar"}},
        {"dispositivos", {"ver", "editar", "criar", "excluir"}},
        {"redes", {"editar"}},
        {"hierarquia", {"ver", "editar", "criar", "excluir"}},
        {"usuarios", {"ver"}},
        {"configuracoes", {"ver", "editar"}},
        {"emails", {"ver", "editar"}},
        {"whatsapp", {"ver", "editar", "criar", "excluir"}},
        {"servidor", {"ver"}},
    };
    const QJsonObject permissoes = usuario.value("permissoes").toObject();
    for (auto it = exigidas.cbegin(); it != exigidas.cend(); ++it) {
        const QVariantList acoes = permissoes.value(it.key()).toArray().toVariantList();
        for (const QString& acao : it.value())
            QVERIFY2(acoes.contains(acao), qPrintable(it.key() + '/' + acao));
    }

    const QByteArray token = r.json.value("token").toString().toUtf8();
    QCOMPARE(pedir("GET", base + "/sessao.php", {}, token).json.value("usuario").toObject(), usuario);
    QCOMPARE(pedir("POST", base + "/app/logout.php", "{}", token).status, 200);
    QCOMPARE(pedir("GET", base + "/sessao.php", {}, token).status, 401);
}

void TstServidorDemo::versaoSemToken()
{
    ServidorDemo demo;
    QVERIFY(demo.iniciar(QHostAddress::LocalHost, 0));
    const Resultado r = pedir("GET", demo.servidor().base() + "/versao.php");
    QCOMPARE(r.status, 200);
    const QJsonObject esperado = QJsonDocument::fromJson(
        R"({"ok":true,"servidor":{"versao":"2026.1.15"},"apps":{"versao":"1.0.12","minima":"1.0.0","downloads":{}}})")
                                     .object();
    QCOMPARE(r.json, esperado);
}

void TstServidorDemo::loginTrocadoPelaLinhaDeComando()
{
    ServidorDemo demo;
    demo.definirLogin("operador", "outra");
    QVERIFY(demo.iniciar(QHostAddress::LocalHost, 0));
    const Resultado r = pedir("POST", demo.servidor().base() + "/autenticacao.php",
                              credenciais("operador", "outra"));
    QCOMPARE(r.status, 200);
    QCOMPARE(r.json.value("usuario").toObject().value("usuario").toString(), QStringLiteral("operador"));
    // O login padrão não pode continuar valendo ao lado do novo.
    QCOMPARE(pedir("POST", demo.servidor().base() + "/autenticacao.php", credenciais("demo", "demo")).status,
             401);
}

QTEST_GUILESS_MAIN(TstServidorDemo)
#include "tst_servidordemo.moc"
