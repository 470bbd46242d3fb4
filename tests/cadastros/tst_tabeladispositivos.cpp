// A tabela do inventário: textos das colunas, o estado ao vivo só na coluna
// de status e o esquecimento das credenciais.
#include <QtTest>

#include "cadastros/tabeladispositivos.h"

using namespace zarn;

namespace {

// Checks the inventory table of devices: cell texts, live status updates and the wiping of
// credentials. The text rules are tested as plain functions over rows of data, without building a
// table. The other tests build their own table, fill it with preencher and then call aplicarEstado
// or esquecerCredenciais, which work on the list and cells that preencher left behind. The theme
// is the one thing the tests share, and it is just read.
DispositivoCadastro dispositivo(int codigo, const QString& status = {})
{
    DispositivoCadastro d;
    d.codigo = codigo;
    // The name follows from the code, so device 2 is "d2"; the status test relies on this to see
    // that the rest of the row was left alone.
    d.nome = QStringLiteral("d%1").arg(codigo);
    d.tipo = QStringLiteral("SWITCH");
    d.estado.status = status;
    return d;
}

Estado estado(const QString& status)
{
    Estado e;
    e.status = status;
    return e;
}

}

// QtTest runs the private slots as tests and takes the rows of a test from the slot with the same
// name plus "_data". As the class has Q_OBJECT and lives in a .cpp, the moc include at the end is
// needed to link.
class TesteTabelaDispositivos : public QObject {
    Q_OBJECT
    Tema tema = Tema::claro();

private slots:
    void coleta_data()
    {
        QTest::addColumn<QString>("metodo");
        QTest::addColumn<int>("porta");
        QTest::addColumn<bool>("ssl");
        QTest::addColumn<QString>("versao");
        QTest::addColumn<QString>("texto");
        QTest::newRow("routeros com ssl") << "ROUTEROS" << 8729 << true << "" << "RouterOS:8729 SSL";
        QTest::newRow("routeros sem ssl") << "ROUTEROS" << 8728 << false << "" << "RouterOS:8728";
        QTest::newRow("auto") << "AUTO" << 8728 << false << "2c" << "auto (SNMP 2c)";
        // The method is compared with case: lowercase "routeros" falls into the automatic text, so
        // port 1 and SSL are ignored and the SNMP version 3 is shown.
        QTest::newRow("routeros em minúsculas é outro método") << "routeros" << 1 << true << "3" << "auto (SNMP 3)";
    }
    void coleta()
    {
        QFETCH(QString, metodo);
        QFETCH(int, porta);
        QFETCH(bool, ssl);
        QFETCH(QString, versao);
        QFETCH(QString, texto);
        Coleta c;
        c.metodo = metodo;
        c.routeros_porta = porta;
        c.routeros_ssl = ssl;
        c.snmp_versao = versao;
        QCOMPARE(TabelaDispositivos::textoColeta(c), texto);
    }

    void credenciais_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("comunidade");
        QTest::addColumn<QString>("texto");
        QTest::newRow("nenhuma") << "" << "" << "" << "—";
        // One filled field is enough to keep all three places, with a dash for each empty one; the
        // single dash is for when all are empty.
        QTest::newRow("só a comunidade") << "" << "" << "public" << "— / — / SNMP public";
        QTest::newRow("todas") << "admin" << "s3" << "ro" << "admin / s3 / SNMP ro";
    }
    void credenciais()
    {
        QFETCH(QString, usuario);
        QFETCH(QString, senha);
        QFETCH(QString, comunidade);
        QFETCH(QString, texto);
        QCOMPARE(TabelaDispositivos::textoCredenciais({usuario, senha, comunidade}), texto);
    }

    void linhaDoInventario()
    {
        TabelaDispositivos t;
        // The capital O is deliberate: the last check of this test needs a status that differs
        // from "online" just in case. Address, network and SSH stay unset to exercise their
        // fallback texts.
        DispositivoCadastro d = dispositivo(7, QStringLiteral("Online"));
        d.tipo_rotulo = QStringLiteral("Switch");
        d.monitorado = true;
        t.preencher({d});
        QCOMPARE(t.item(0, TabelaDispositivos::ColNome)->data(TabelaDispositivos::PAPEL_CODIGO).toInt(), 7);
        // The label wins over the raw type, which the helper set to "SWITCH".
        QCOMPARE(t.item(0, TabelaDispositivos::ColTipo)->text(), QStringLiteral("Switch"));
        QCOMPARE(t.item(0, TabelaDispositivos::ColEndereco)->text(), QStringLiteral("—"));
        QCOMPARE(t.item(0, TabelaDispositivos::ColRede)->text(), QStringLiteral("—"));
        QCOMPARE(t.item(0, TabelaDispositivos::ColMonitorado)->text(), QStringLiteral("Sim"));
        QCOMPARE(t.item(0, TabelaDispositivos::ColSsh)->text(), QStringLiteral("Não"));
        // Outra caixa não é "online".
        QCOMPARE(t.item(0, TabelaDispositivos::ColStatus)->text(), QStringLiteral("offline"));
    }

    void estadoReescreveSoOStatusPelaPosicao_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("presente");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("cor");
        // Expected colours come from the same theme the table receives, so a palette change does
        // not break the test.
        QTest::newRow("online") << "online" << true << "online" << Tema::claro().sucesso.name();
        QTest::newRow("offline") << "offline" << true << "offline" << Tema::claro().erro.name();
        QTest::newRow("outra caixa") << "ONLINE" << true << "offline" << Tema::claro().erro.name();
        QTest::newRow("vazio") << "" << true << "sem dado" << Tema::claro().neutro.name();
        // The status here is not inserted in the map. Row 2 was filled as "offline", so it must
        // change to "sem dado" instead of keeping its old text.
        QTest::newRow("ausente") << "online" << false << "sem dado" << Tema::claro().neutro.name();
    }
    void estadoReescreveSoOStatusPelaPosicao()
    {
        QFETCH(QString, status);
        QFETCH(bool, presente);
        QFETCH(QString, texto);
        QFETCH(QString, cor);
        TabelaDispositivos t;
        t.definirTema(tema);
        t.preencher({dispositivo(1, QStringLiteral("online")), dispositivo(2, QStringLiteral("offline"))});
        // Keeps the pointer to compare identity later: an update that replaced the cell would show
        // the right text and still fail.
        QTableWidgetItem* antes = t.item(1, TabelaDispositivos::ColStatus);
        // The map is keyed by the device code as text. Row 1 holds device 2, so its state comes
        // from key "2", not from the row number.
        QHash<QString, Estado> porNo{{QStringLiteral("1"), estado(QStringLiteral("online"))}};
        if (presente)
            porNo.insert(QStringLiteral("2"), estado(status));
        t.aplicarEstado(porNo);
        // A mesma célula, só com texto e cor novos; o resto da linha intacto.
        QCOMPARE(t.item(1, TabelaDispositivos::ColStatus), antes);
        QCOMPARE(antes->text(), texto);
        QCOMPARE(antes->foreground().color().name(), cor);
        QCOMPARE(t.item(1, TabelaDispositivos::ColNome)->text(), QStringLiteral("d2"));
        QCOMPARE(t.rowCount(), 2);
    }

    void estadoSemInventarioOuLinhaSemCelulaNaoQuebra()
    {
        TabelaDispositivos t;
        t.aplicarEstado({{QStringLiteral("1"), estado(QStringLiteral("online"))}});
        QCOMPARE(t.rowCount(), 0);
        t.preencher({dispositivo(1), dispositivo(2)});
        // takeItem hands ownership to the caller, hence the delete. The row stays, with no status
        // cell.
        delete t.takeItem(0, TabelaDispositivos::ColStatus);
        t.setRowCount(1); // a tabela ficou mais curta que a lista
        t.aplicarEstado({{QStringLiteral("1"), estado(QStringLiteral("online"))},
                         {QStringLiteral("2"), estado(QStringLiteral("online"))}});
        // The update skips the missing cell and does not create a new one.
        QVERIFY(!t.item(0, TabelaDispositivos::ColStatus));
    }

    void esquecerCredenciaisLimpaMemoriaEColuna()
    {
        TabelaDispositivos t;
        DispositivoCadastro d = dispositivo(1);
        d.credenciais = {QStringLiteral("admin"), QStringLiteral("s3"), QStringLiteral("ro")};
        t.preencher({d});
        QCOMPARE(t.item(0, TabelaDispositivos::ColCredenciais)->text(), QStringLiteral("admin / s3 / SNMP ro"));
        t.esquecerCredenciais();
        QCOMPARE(t.item(0, TabelaDispositivos::ColCredenciais)->text(), QStringLiteral("—"));
        // The column alone would not prove it: the password must also be gone from the list the
        // table keeps.
        QVERIFY(t.inventario().first().credenciais.senha.isEmpty());
    }
};

QTEST_MAIN(TesteTabelaDispositivos)
#include "tst_tabeladispositivos.moc"
