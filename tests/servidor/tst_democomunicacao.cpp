// A comunicação no demo: e-mails que saem da espera depois de decididos,
// contas e canais sem segredo na lista (o segredo só pela credencial, e
// mantido quando o corpo não o traz), e o pareamento com um PNG de verdade
// que vira conectado depois de algumas consultas.
#include <QImage>
#include <QJsonArray>
#include <QTest>

#include "apoio/apoiodemo.h"

using namespace zarn;

using Resposta = zarn::teste::RespostaDemo;
using Demo = zarn::teste::DemoConectado;
using zarn::teste::porCodigo;

// Checks the demo's communication routes: e-mails waiting for a decision, mail accounts, WhatsApp
// channels and pairing. Each test starts its own Demo, reads a list, changes something by post()
// and reads again to see the effect. Secrets are looked for in two places: they must be absent
// from the lists and still readable through the credential route after a save that doesn't mention
// them.
class TstDemoComunicacao : public QObject {
    Q_OBJECT
private slots:
    void aprovarTiraDaEsperaEPoeNaSaida()
    {
        Demo d;
        QVERIFY(d.iniciar());
        const Resposta lista = d.get("/emails.php");
        QVERIFY(lista.ok);
        QVERIFY(lista.json.value("pode_decidir").toBool());
        // Kept to show later that the approval adds exactly one message to the outbox.
        const int saidas = lista.json.value("saida").toArray().size();
        const Resposta detalhe = d.get("/email.php?codigo=1");
        QVERIFY(!detalhe.json.value("email").toObject().value("rascunho_ia").toString().isEmpty());
        // A reply made only of spaces is refused and leaves the message undecided, so the next
        // approval can still go through.
        QVERIFY(!d.post("/email_aprovar.php", {{"codigo", 1}, {"corpo", "   "}}).ok);
        QVERIFY(d.post("/email_aprovar.php", {{"codigo", 1}, {"corpo", "Resposta"}}).ok);
        const Resposta depois = d.get("/emails.php");
        QCOMPARE(porCodigo(depois.json.value("entrada").toArray(), 1).value("status").toString(),
                 QStringLiteral("RESPONDIDO"));
        QCOMPARE(depois.json.value("saida").toArray().size(), saidas + 1);
        // Decidir de novo é recusado, com a explicação do servidor.
        const Resposta outra = d.post("/email_descartar.php", {{"codigo", 1}});
        QVERIFY(!outra.ok);
        QVERIFY(!outra.erro.isEmpty());
    }

    void contaSemSenhaNaListaESenhaMantida()
    {
        Demo d;
        QVERIFY(d.iniciar());
        const QJsonObject conta = porCodigo(d.get("/emails_contas.php").json.value("contas").toArray(), 1);
        // Without this check the next one would prove nothing, since an account that wasn't found
        // gives an empty object, which has no password either.
        QVERIFY(!conta.isEmpty());
        QVERIFY(!conta.contains("email_senha"));
        QVERIFY(d.post("/email_conta_salvar.php", {{"codigo", 1}, {"descricao", "NOC novo"}}).ok);
        const Resposta cred = d.get("/credencial_ver.php?contexto=email.senha&codigo=1");
        QVERIFY(cred.json.value("configurado").toBool());
        QCOMPARE(cred.json.value("valor").toString(), QStringLiteral("senha-do-noc"));
        // A conta principal tem mensagem na fila: a exclusão é recusada.
        QVERIFY(!d.post("/email_conta_excluir.php", {{"codigo", 1}}).ok);
        QVERIFY(d.post("/email_conta_excluir.php", {{"codigo", 2}}).ok);
    }

    void canalSemTokenNaListaETokenMantido()
    {
        Demo d;
        QVERIFY(d.iniciar());
        const Resposta w = d.get("/whatsapp.php");
        QVERIFY(w.json.value("pode").toObject().value("editar").toBool());
        QVERIFY(!porCodigo(w.json.value("canais").toArray(), 1).contains("token"));
        // The body has no token, and the save must keep the stored one while it changes the
        // number.
        QVERIFY(d.post("/whatsapp_canal_salvar.php", {{"codigo", 1}, {"descricao", "NOC"},
                                                      {"endpoint", "http://127.0.0.1:3000"},
                                                      {"numero_proprio", "5527"}, {"ativo", true}}).ok);
        QCOMPARE(porCodigo(d.get("/whatsapp.php").json.value("canais").toArray(), 1).value("numero").toString(),
                 QStringLiteral("5527"));
        QCOMPARE(d.get("/credencial_ver.php?contexto=whatsapp.token&codigo=1").json.value("valor").toString(),
                 QStringLiteral("tok-noc-123"));
    }

    void pareamentoMostraQrEDepoisConecta()
    {
        Demo d;
        QVERIFY(d.iniciar());
        const Resposta primeira = d.get("/whatsapp_pareamento.php?codigo=2");
        QVERIFY(primeira.ok);
        QVERIFY(!primeira.json.value("conectado").toBool());
        const QString qr = primeira.json.value("qr").toString();
        QVERIFY(qr.startsWith("data:image/png;base64,"));
        // The text is a data URI: section(',', 1) takes what follows the first comma, which is the
        // Base64 part. Decoding it shows that a real image was sent.
        const QImage img = QImage::fromData(QByteArray::fromBase64(qr.section(',', 1).toLatin1()));
        QVERIFY(!img.isNull());
        QVERIFY(img.width() > 100);
        Resposta r;
        // r starts empty, so the loop asks at least once. Each query moves the pairing forward,
        // and it must connect within five more.
        for (int i = 0; i < 5 && !r.json.value("conectado").toBool(); ++i)
            r = d.get("/whatsapp_pareamento.php?codigo=2");
        QVERIFY(r.json.value("conectado").toBool());
        QCOMPARE(porCodigo(d.get("/whatsapp.php").json.value("canais").toArray(), 2).value("estado").toString(),
                 QStringLiteral("CONECTADO"));
        // With code 0 there is no channel to pair, and the answer must say so with a null "canal"
        // and an error text.
        const Resposta semCanal = d.get("/whatsapp_pareamento.php?codigo=0");
        QVERIFY(semCanal.json.value("canal").isNull());
        QVERIFY(!semCanal.json.value("erro").toString().isEmpty());
    }
};

QTEST_MAIN(TstDemoComunicacao)
#include "tst_democomunicacao.moc"
