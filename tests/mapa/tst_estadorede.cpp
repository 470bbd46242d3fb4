// O estado de uma rede: as duas regras (contagem e status agregado) e a cor
// das redes na vista raiz, sobre um mapa pequeno montado por caso.
#include <QtTest>

#include "mapa/estadorede.h"

using namespace zarn;

namespace {

// "~" na lista de status quer dizer: sem entrada no estado ao vivo.
const QString SEM_ENTRADA = QStringLiteral("~");

struct Fixtura {
    Mapa mapa;
    QHash<QString, Estado> estados;

    void acrescentar(const QString& chave, int rede, const QString& status, bool objeto = false, bool ehRede = false)
    {
        No n;
        n.chave = chave;
        n.rede = rede;
        n.ehObjeto = objeto;
        n.ehRede = ehRede;
        mapa.nos.append(n);
        if (status != SEM_ENTRADA)
            estados.insert(chave, Estado{status});
    }

    // Os dispositivos e objetos da rede pedida, mais vizinhos que nunca
    // entram na conta dela: outra rede offline e um nó de rede offline com
    // o mesmo número de rede.
    Fixtura(int rede, const QStringList& dispositivos, const QStringList& objetos)
    {
        for (int i = 0; i < dispositivos.size(); ++i)
            acrescentar(QStringLiteral("d%1").arg(i), rede, dispositivos.at(i));
        for (int i = 0; i < objetos.size(); ++i)
            acrescentar(QStringLiteral("o%1").arg(i), rede, objetos.at(i), true);
        acrescentar(QStringLiteral("vizinho"), rede + 7, QStringLiteral("offline"));
        acrescentar(QStringLiteral("rede:%1").arg(rede), rede, QStringLiteral("offline"), false, true);
    }
};

}

class TesteEstadoRede : public QObject {
    Q_OBJECT

private slots:
    // Os casos servem às duas regras: cada linha diz o que cada uma conclui.
    void regras_data()
    {
        QTest::addColumn<int>("rede");
        QTest::addColumn<int>("consulta");
        QTest::addColumn<QStringList>("dispositivos");
        QTest::addColumn<QStringList>("objetos");
        QTest::addColumn<int>("online");
        QTest::addColumn<int>("offline");
        QTest::addColumn<int>("semDado");
        QTest::addColumn<QString>("agregado");

        const QStringList nada;
        QTest::newRow("rede vazia") << 3 << 3 << nada << nada << 0 << 0 << 0 << "sem_dado";
        QTest::newRow("todos online") << 3 << 3 << QStringList{"online", "online"} << nada << 2 << 0 << 0 << "online";
        QTest::newRow("um offline pesa mais")
            << 3 << 3 << QStringList{"online", "offline", "online"} << nada << 2 << 1 << 0 << "offline";
        QTest::newRow("sem entrada é sem dado") << 3 << 3 << QStringList{SEM_ENTRADA} << nada << 0 << 0 << 1 << "sem_dado";
        QTest::newRow("status vazio é sem dado") << 3 << 3 << QStringList{""} << nada << 0 << 0 << 1 << "sem_dado";
        // "sem_dado" do servidor é offline na contagem, mas o agregado só
        // olha "offline" e "online".
        QTest::newRow("sem_dado do servidor")
            << 3 << 3 << QStringList{"online", "sem_dado"} << nada << 1 << 1 << 0 << "online";
        QTest::newRow("outro valor") << 3 << 3 << QStringList{"manutencao"} << nada << 0 << 1 << 0 << "sem_dado";
        QTest::newRow("maiúsculas não são online")
            << 3 << 3 << QStringList{"Online", "OFFLINE"} << nada << 0 << 2 << 0 << "sem_dado";
        QTest::newRow("misturado")
            << 3 << 3 << QStringList{"online", "offline", SEM_ENTRADA, "", "sem_dado"} << nada << 1 << 2 << 2
            << "offline";
        QTest::newRow("objetos não contam como dispositivo")
            << 3 << 3 << nada << QStringList{"offline", "online"} << 0 << 0 << 0 << "sem_dado";
        QTest::newRow("sem rede pela rede 0") << 0 << 0 << QStringList{"online", SEM_ENTRADA} << nada << 1 << 0 << 1
                                              << "online";
        QTest::newRow("outra rede não entra") << 3 << 4 << QStringList{"online", "offline"} << nada << 0 << 0 << 0
                                              << "sem_dado";
    }
    void regras()
    {
        QFETCH(int, rede);
        QFETCH(int, consulta);
        QFETCH(QStringList, dispositivos);
        QFETCH(QStringList, objetos);
        QFETCH(int, online);
        QFETCH(int, offline);
        QFETCH(int, semDado);
        QFETCH(QString, agregado);
        const Fixtura f(rede, dispositivos, objetos);

        const ContagemEstados c = contarEstadosDaRede(f.mapa, f.estados, consulta);
        QCOMPARE(c.online, online);
        QCOMPARE(c.offline, offline);
        QCOMPARE(c.semDado, semDado);

        // A passada única por todas as redes conclui o mesmo que a contagem
        // de uma rede só.
        const ContagemEstados porRede = contarEstadosPorRede(f.mapa, f.estados).value(consulta);
        QCOMPARE(porRede.online, online);
        QCOMPARE(porRede.offline, offline);
        QCOMPARE(porRede.semDado, semDado);

        const StatusAgregado a = agregarStatusDaRede(f.mapa, f.estados, consulta);
        QCOMPARE(a.status, agregado);
        const bool mesmaRede = consulta == rede;
        QCOMPARE(a.dispositivos, mesmaRede ? dispositivos.size() : 0);
        QCOMPARE(a.objetos, mesmaRede ? objetos.size() : 0);
    }

    // Os códigos abaixo de 1 respondem pelos dispositivos sem rede.
    void codigoDaVistaSemRede_data()
    {
        QTest::addColumn<int>("codigo");
        QTest::addColumn<int>("rede");
        QTest::newRow("sem rede da janela") << -1 << 0;
        QTest::newRow("todas as redes") << -2 << 0;
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("rede") << 5 << 5;
    }
    void codigoDaVistaSemRede()
    {
        QFETCH(int, codigo);
        QFETCH(int, rede);
        QCOMPARE(redeDosDispositivos(codigo), rede);
    }

    void dispositivosDoMapaInteiro()
    {
        Fixtura f(2, {"online", SEM_ENTRADA}, {"online"});
        f.acrescentar(QStringLiteral("solto"), 0, SEM_ENTRADA);
        // Dois da rede 2, o vizinho e o solto; nem o objeto nem o nó de rede.
        QCOMPARE(contarDispositivos(f.mapa), 4);
        QCOMPARE(contarDispositivos(Mapa()), 0);
    }

    // cor: "offline", "online", "semEstado" (do tema) ou a própria da rede.
    void corNaRaiz_data()
    {
        QTest::addColumn<QStringList>("dispositivos");
        QTest::addColumn<QString>("corDaRede"); // "" = rede sem cadastro; "x" = cor inválida
        QTest::addColumn<QString>("esperada");
        QTest::newRow("problema vence a cor própria") << QStringList{"online", "offline"} << "#123456" << "offline";
        QTest::newRow("sem_dado do servidor é problema") << QStringList{"sem_dado"} << "#123456" << "offline";
        QTest::newRow("cor própria vence online") << QStringList{"online"} << "#123456" << "#123456";
        QTest::newRow("cor própria sem estado") << QStringList{SEM_ENTRADA} << "#123456" << "#123456";
        QTest::newRow("cor inválida: online") << QStringList{"online", ""} << "x" << "online";
        QTest::newRow("sem cadastro: online") << QStringList{"online"} << "" << "online";
        QTest::newRow("só sem dado") << QStringList{SEM_ENTRADA, ""} << "" << "semEstado";
        QTest::newRow("rede vazia") << QStringList{} << "x" << "semEstado";
    }
    void corNaRaiz()
    {
        QFETCH(QStringList, dispositivos);
        QFETCH(QString, corDaRede);
        QFETCH(QString, esperada);
        const int codigo = 4;
        Fixtura f(codigo, dispositivos, {});
        if (!corDaRede.isEmpty()) {
            Rede r;
            r.codigo = codigo;
            r.cor = corDaRede == QLatin1String("x") ? QColor() : QColor(corDaRede);
            f.mapa.redes.append(r);
            // Só a primeira rede com o código vale.
            Rede outra = r;
            outra.cor = QColor(QStringLiteral("#abcdef"));
            f.mapa.redes.append(outra);
        }
        const Tema tema = Tema::claro();
        const QHash<QString, QColor> doTema = {{"offline", tema.enlaceOffline},
                                               {"online", tema.enlaceOnline},
                                               {"semEstado", tema.semEstado}};
        const QColor cor = corDaRedeNaRaiz(contarEstadosDaRede(f.mapa, f.estados, codigo), f.mapa, codigo, tema);
        QCOMPARE(cor, doTema.value(esperada, QColor(esperada)));
    }
};

QTEST_GUILESS_MAIN(TesteEstadoRede)
#include "tst_estadorede.moc"
