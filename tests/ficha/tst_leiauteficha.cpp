// O leiaute da ficha com dados de verdade e o estado de carga de cada aba:
// a linha de estado do cabeçalho só quebra entre itens, um nome longo de
// cliente Wi-Fi não alarga a ficha, nenhum texto do "Histórico" cai sobre
// outro, e cada aba diz "Carregando…" enquanto o servidor segura o pedido
// (nunca o texto de vazio), os dados depois, ou a falha no lugar.
#include <QAbstractButton>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextLayout>
#include <QtTest>

#include "apoio/apoioteste.h"
#include "ficha/abainterfaces.h"
#include "ficha/abamemoriaia.h"
#include "ficha/fichadispositivo.h"
#include "ficha/formatosficha.h"
#include "ficha/graficoserie.h"
#include "nucleo/avisodecarga.h"

using namespace zarn;
using namespace zarn::teste;

// Opens the device sheet against a scripted server and examines what is on screen: line breaks,
// widths, overlapping text boxes and the notice each tab shows while waiting, after data and after
// a failure. preparar gives every route below a plain successful answer; a test then overrides or
// holds the routes it cares about, opens the sheet, switches tab and polls until the page settles.
// Overrides and holds must precede abrir so that no earlier answer slips in. The macro allows 15 s
// and returns from the enclosing function on failure, so it fits void functions only.
#define ESPERAR(cond) QTRY_VERIFY_WITH_TIMEOUT(cond, 15000)

namespace {

const QString GET = QStringLiteral("GET");
const QString SERIES = QStringLiteral("/app/metricas_series.php");
const QString CADASTRO = QStringLiteral("/app/dispositivo_cadastro.php");
const QString MEMORIA = QStringLiteral("/app/dispositivo.php");
const QString VIVO = QStringLiteral("/app/estado_ao_vivo.php");
const QString INTERFACES = QStringLiteral("/app/interfaces_ao_vivo.php");
const QString INVENTARIO = QStringLiteral("/app/inventario_ao_vivo.php");
const QString ENLACES = QStringLiteral("/app/enlaces_dispositivo.php");

// Takes the object by value so the caller's copy stays untouched, and sets "ok" last, overriding
// any such key already present.
RespostaRoteirizada ok(QJsonObject o = {})
{
    o.insert(QStringLiteral("ok"), true);
    return RespostaRoteirizada::json(o);
}

// Série de n valores a cada 60 s, de um total de brutos amostras no servidor.
QJsonObject serie(int n, int brutos, double base)
{
    // Values climb from base to base + 6 and start over, so base 9 gives 9 to 15. The times are
    // epoch seconds, and brutos is only reported, which lets a chart claim "360 de 1440" without
    // 1440 points being sent.
    QJsonArray valores, tempos;
    for (int i = 0; i < n; ++i) {
        valores << base + (i % 7);
        tempos << 1'700'000'000.0 + 60.0 * i;
    }
    return {{"valores", valores}, {"tempos", tempos}, {"brutos", brutos}};
}

// Name, MAC and signal are the parameters and the remote signal follows at 3 below (-60 gives
// -63). Everything else is constant, so two lists that differ in one name can be compared by
// width.
QJsonObject clienteWifi(const QString& ident, const QString& mac, int sinal)
{
    return {{"mac", mac}, {"identificacao", ident}, {"ip", "192.168.50.100"}, {"interface", "wlan1"},
            {"sinal", sinal}, {"sinal_remoto", sinal - 3}, {"snr", 30}, {"ccq_tx", 60}, {"ccq_rx", 58},
            {"throughput_tx", 1.4e6}, {"throughput_rx", 2.8e6}, {"taxa_tx_texto", "130Mbps-20MHz/2S"},
            {"bytes_tx", 2.1e9}, {"bytes_rx", 1.2e7}, {"tempo", 150000}, {"distancia", 11}, {"retx", 7},
            {"versao", "7.14.2"}};
}

// Um estado com as cinco partes da linha do cabeçalho.
Estado estadoCompleto()
{
    // These numbers are repeated as formatted text in linhaDeEstadoQuebraSoEntreItens ("4.36 ms",
    // "CPU 6.8%", "amostra de 27 s atrás"); change both together.
    Estado e;
    e.status = QStringLiteral("online");
    e.latencia = 4.36;
    e.cpu = 6.8;
    e.memoria = 23;
    e.idade_seg = 27;
    return e;
}

// Os retângulos de texto visíveis de uma página, nas coordenadas dela: os
// textos que cada gráfico desenhou e os rótulos, botões e combos.
QList<QRectF> textosVisiveis(QWidget* pagina)
{
    QList<QRectF> r;
    for (GraficoSerie* g : pagina->findChildren<GraficoSerie*>()) {
        if (!g->isVisible())
            continue;
        // Charts report their text in their own coordinates, so each rectangle is shifted by the
        // chart's position to be comparable with the rest of the page.
        const QPointF origem = g->mapTo(pagina, QPoint(0, 0));
        for (const QRectF& t : g->retangulosDeTexto())
            r << t.translated(origem);
    }
    for (QWidget* w : pagina->findChildren<QWidget*>()) {
        // A label counts only when it has text, since an empty one covers nothing readable;
        // buttons and combos count regardless.
        const bool temTexto = (qobject_cast<QLabel*>(w) && !static_cast<QLabel*>(w)->text().isEmpty())
                              || qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w);
        // Direct children of a chart are left out, because the chart is already represented by the
        // rectangles it reported itself.
        if (temTexto && w->isVisible() && !qobject_cast<GraficoSerie*>(w->parentWidget()))
            r << QRectF(QRect(w->mapTo(pagina, QPoint(0, 0)), w->size()));
    }
    return r;
}

}

class TesteLeiauteFicha : public QObject {
    Q_OBJECT
    std::unique_ptr<ServidorTeste> srv;
    std::unique_ptr<ClienteApi> api;
    // Becomes null if the sheet is destroyed early, which keeps the delete in cleanup harmless.
    QPointer<FichaDispositivo> ficha;

    // Reports failure through its result because QVERIFY expands to a bare return, which a bool
    // function cannot use; init does the verifying.
    bool preparar()
    {
        srv = std::make_unique<ServidorTeste>();
        if (!srv->iniciar())
            return false;
        api = entrarComPerfil(*srv, QStringLiteral("OPERADOR"), {"dispositivos/ver", "dispositivos/editar"});
        if (!api)
            return false;
        // The defaults are successful but mostly empty. respostaVaziaMostraOTextoDeVazio depends
        // on the empty lists for interfaces and links, so filling them here would break it.
        srv->roteirizar(GET, SERIES, ok({{"series", QJsonObject{}}}));
        srv->roteirizar(GET, CADASTRO, ok({{"dispositivo", QJsonObject{{"nome", "ap-1"}}}, {"pode_editar", true}}));
        srv->roteirizar(GET, VIVO, ok());
        srv->roteirizar(GET, INTERFACES, ok({{"interfaces", QJsonArray{}}}));
        srv->roteirizar(GET, INVENTARIO, ok());
        srv->roteirizar(GET, MEMORIA, ok({{"dispositivo", QJsonObject{{"reconhecimento", "CONCLUIDO"}}}}));
        srv->roteirizar(GET, ENLACES, ok({{"enlaces", QJsonArray{}}}));
        return true;
    }

    FichaDispositivo* abrir()
    {
        No no;
        no.codigo = 11;
        no.nome = QStringLiteral("ap-setorial-leste");
        no.tipo = QStringLiteral("Rádio");
        no.endereco = QStringLiteral("10.2.0.10");
        ficha = new FichaDispositivo(api.get(), no, Tema::claro());
        ficha->show();
        return ficha;
    }

    // The tab's position is asked of the sheet instead of being taken from the enum value, so the
    // tests do not depend on the order of the tabs.
    QWidget* pagina(FichaDispositivo::Aba aba) const
    {
        return ficha->findChild<QTabWidget*>(QStringLiteral("abasFicha"))->widget(ficha->indiceDaAba(aba));
    }

    // As abas que esperam uma resposta própria, com o caminho que elas pedem.
    static void abasQueEsperam()
    {
        // Shared by the waiting and the failure tests. The enum travels as an int and is cast back
        // by the test; the IP and routes tabs are listed with the same path because both are fed
        // by the inventory.
        QTest::addColumn<int>("aba");
        QTest::addColumn<QString>("caminho");
        QTest::addRow("Interfaces") << int(FichaDispositivo::Aba::Interfaces) << INTERFACES;
        QTest::addRow("IP") << int(FichaDispositivo::Aba::Ip) << INVENTARIO;
        QTest::addRow("Rotas") << int(FichaDispositivo::Aba::Rotas) << INVENTARIO;
        QTest::addRow("Histórico") << int(FichaDispositivo::Aba::Historico) << SERIES;
        QTest::addRow("Consumo") << int(FichaDispositivo::Aba::Consumo) << ENLACES;
    }

    // Searches by tooltip because the visible text of a chip may be shortened. Null when nothing
    // matches, which lets the call serve directly as a condition to poll.
    QLabel* chipComDica(const QString& trecho) const
    {
        for (QLabel* c : ficha->findChildren<QLabel*>(QStringLiteral("chipWifi")))
            if (c->toolTip().contains(trecho))
                return c;
        return nullptr;
    }

    // Os avisos de carga à vista sob um widget.
    static QStringList avisosVisiveis(QWidget* raiz)
    {
        QStringList textos;
        for (AvisoDeCarga* a : raiz->findChildren<AvisoDeCarga*>()) {
            // isVisible is false for anything on a tab that is not current, so notices of other
            // pages do not get in, even if they still say they are loading.
            if (a->isVisible())
                textos << a->text();
        }
        return textos;
    }

private slots:
    void init() { QVERIFY(preparar()); }

    void cleanup()
    {
        // The sheet holds the client's pointer, so it goes before the client, and the server goes
        // last.
        delete ficha;
        api.reset();
        srv.reset();
    }

    // A linha só quebra depois de um ponto: cada linha começa num item.
    void linhaDeEstadoQuebraSoEntreItens_data()
    {
        QTest::addColumn<int>("largura");
        // The widths range from room for little more than one item to room for several, so the
        // break falls at different points of the same text.
        for (int w : {170, 220, 260, 320, 400, 520, 700})
            QTest::addRow("%d px", w) << w;
    }

    void linhaDeEstadoQuebraSoEntreItens()
    {
        QFETCH(int, largura);
        const Estado e = estadoCompleto();
        const QStringList itens = {"online", "4.36 ms", "CPU 6.8%", "RAM 23%", "amostra de 27 s atrás"};
        const QString texto = linhaDeEstado(e);

        abrir();
        // The state is applied directly, without going through the server, so the text depends on
        // these values alone.
        ficha->aplicarEstado(e);
        auto* rotulo = ficha->findChild<QLabel*>(QStringLiteral("rotuloEstado"));
        QCOMPARE(rotulo->text(), texto);

        // O mesmo quebrador de linhas do QLabel, na fonte dele.
        QTextLayout leiaute(texto, rotulo->font());
        QTextOption opcao;
        opcao.setWrapMode(QTextOption::WordWrap);
        leiaute.setTextOption(opcao);
        leiaute.beginLayout();
        QStringList linhas;
        for (QTextLine l = leiaute.createLine(); l.isValid(); l = leiaute.createLine()) {
            // Setting the width is what makes the layout fit text into the line; the start and
            // length read next are meaningful only after it.
            l.setLineWidth(largura);
            linhas << texto.mid(l.textStart(), l.textLength());
        }
        leiaute.endLayout();
        const QString separador = QStringLiteral("·");
        for (const QString& linha : linhas) {
            QString limpa = linha;
            // Non-breaking spaces inside an item are turned into plain ones so that the pieces can
            // be compared with the ordinary strings in itens.
            limpa.replace(QChar(0x00A0), QLatin1Char(' '));
            QStringList partes = limpa.split(separador);
            for (QString& p : partes)
                p = p.trimmed();
            // A line that ends in a separator splits into a last empty piece: "online · 4.36 ms ·"
            // gives "online", "4.36 ms" and "". An item cut in two, say "CPU" alone, stays in the
            // list and is not found in itens.
            partes.removeAll(QString());
            for (const QString& p : partes)
                QVERIFY2(itens.contains(p), qPrintable(QStringLiteral("item partido: «%1»").arg(linha)));
        }
    }

    // No tamanho padrão a linha inteira cabe numa linha só.
    void linhaDeEstadoUsaALarguraDaFicha()
    {
        abrir();
        const Estado e = estadoCompleto();
        ficha->aplicarEstado(e);
        auto* rotulo = ficha->findChild<QLabel*>(QStringLiteral("rotuloEstado"));
        // The width is polled because the layout gives the label its final size only once events
        // have been processed.
        QTRY_VERIFY(rotulo->width() > 600);
        QVERIFY(rotulo->fontMetrics().horizontalAdvance(rotulo->text()) <= rotulo->contentsRect().width());
        // The label must be exactly as tall as its text needs at the full width of the sheet, so
        // no height is kept for a wrap that does not happen.
        QCOMPARE(rotulo->height(), rotulo->heightForWidth(ficha->width()));
    }

    void nomeLongoDeClienteNaoAlargaAFicha()
    {
        const QString longo = QStringLiteral("<b>cliente</b> ") + QString(81, QLatin1Char('x'));
        // 15 characters of prefix, including the tags and the space, plus 81 letters make 96; this
        // guards the fixture itself.
        QCOMPARE(longo.size(), 96);
        const QJsonArray curtos{clienteWifi("cpe-a", "4C:5E:0B:00:00:01", -60),
                                clienteWifi("cpe-b", "4C:5E:0B:00:00:02", -83)};
        const QJsonArray longos{clienteWifi("cpe-a", "4C:5E:0B:00:00:01", -60),
                                clienteWifi(longo, "4C:5E:0B:00:00:02", -83)};
        // The queue hands out the short names first and the long one on a later request, so the
        // same open sheet is measured before and after.
        srv->roteirizarFila(GET, INVENTARIO, {ok({{"tem_wifi", true}, {"wifi", curtos}}),
                                              ok({{"tem_wifi", true}, {"wifi", longos}})});
        abrir();
        ficha->mostrarAba(FichaDispositivo::Aba::Wifi);
        // Waiting for the chips ensures the first inventory is on screen; measuring earlier would
        // record the width of an unfilled page.
        ESPERAR(ficha->findChildren<QLabel*>(QStringLiteral("chipWifi")).size() == 5);
        const int minimaAntes = ficha->minimumSizeHint().width();
        QVERIFY(minimaAntes <= 880);

        ficha->definirIntervalos(100, 5000, 1500);
        // The long name arrives with a later inventory answer, so this waits for its chip; the
        // short names contain no such run of letters.
        ESPERAR(chipComDica(QStringLiteral("xxxx")));
        QLabel* pior = chipComDica(QStringLiteral("xxxx"));
        QCOMPARE(ficha->minimumSizeHint().width(), minimaAntes);
        QCOMPARE(ficha->width(), 880);
        // Encurtado, com o texto inteiro na dica, escapado: "<b>" aparece como está.
        QVERIFY(pior->text().endsWith(QStringLiteral("…")));
        QVERIFY(pior->width() <= pior->maximumWidth());
        QVERIFY(pior->toolTip().contains(QStringLiteral("&lt;b&gt;cliente&lt;/b&gt;")));
        // Escaped entities are shown as characters only if Qt takes the tooltip for rich text; as
        // plain text the user would read "&lt;b&gt;".
        QVERIFY(Qt::mightBeRichText(pior->toolTip()));
    }

    void historicoSemTextoSobreOutro_data()
    {
        QTest::addColumn<QSize>("tamanho");
        QTest::newRow("padrão") << QSize(880, 620);
        QTest::newRow("maximizada em 1280 × 800") << QSize(1280, 770);
        QTest::newRow("estreita") << QSize(700, 520);
    }

    void historicoSemTextoSobreOutro()
    {
        QFETCH(QSize, tamanho);
        const QJsonObject series{{"CPU", serie(360, 1440, 9)},
                                 {"MEMORIA", serie(360, 1440, 25)},
                                 {"TRAFEGO_ENTRADA", serie(360, 2880, 2.5e8)},
                                 {"TRAFEGO_SAIDA", serie(360, 2880, 1.1e8)}};
        // Each of the four series has a chart of its own, which is why four charts with one curve
        // each are expected below.
        srv->roteirizar(GET, SERIES, ok({{"series", series}}));
        abrir();
        ficha->resize(tamanho);
        ficha->mostrarAba(FichaDispositivo::Aba::Historico);
        QWidget* p = pagina(FichaDispositivo::Aba::Historico);
        const auto graficos = p->findChildren<GraficoSerie*>();
        QCOMPARE(graficos.size(), 4);
        ESPERAR(graficos.last()->property("zarn_curvas").toInt() == 1);
        // Text rectangles are recorded while painting, so every chart has to be painted at the new
        // size before they are collected.
        for (GraficoSerie* g : graficos)
            g->grab(); // o desenho monta a camada e anota os textos
        QVERIFY(graficos.first()->textoAmostras().contains(QStringLiteral("360 de 1440")));
        const QList<QRectF> textos = textosVisiveis(p);
        // Keeps the overlap check from passing on a page that drew next to nothing.
        QVERIFY(textos.size() > 40);
        for (int i = 0; i < textos.size(); ++i) {
            // Starting at i + 1 compares each pair once and never a rectangle with itself. Boxes
            // that merely share an edge do not count as intersecting.
            for (int j = i + 1; j < textos.size(); ++j)
                QVERIFY2(!textos.at(i).intersects(textos.at(j)),
                         qPrintable(QStringLiteral("%1 cruza %2")
                                        .arg(QDebug::toString(textos.at(i)), QDebug::toString(textos.at(j)))));
        }
    }

    // Cada aba que espera a primeira resposta diz "Carregando…" (e nada de
    // texto de vazio) enquanto o servidor segura o pedido; depois, os dados.
    void abaMostraCarregandoEnquantoEspera_data() { abasQueEsperam(); }

    void abaMostraCarregandoEnquantoEspera()
    {
        QFETCH(int, aba);
        QFETCH(QString, caminho);
        // Every route gets at least one item, so after the release a table must gain rows and no
        // empty text is justified at any moment.
        srv->roteirizar(GET, INTERFACES,
                        ok({{"interfaces", QJsonArray{QJsonObject{{"nome", "ether1"}, {"categoria", "ETHERNET"}}}}}));
        srv->roteirizar(GET, INVENTARIO,
                        ok({{"ips", QJsonArray{QJsonObject{{"ip", "10.0.0.1"}, {"prefixo", 24}}}},
                            {"rotas", QJsonArray{QJsonObject{{"destino", "0.0.0.0/0"}, {"ativa", true}}}}}));
        srv->roteirizar(GET, SERIES, ok({{"series", QJsonObject{{"CPU", serie(10, 10, 5)}}}}));
        srv->roteirizar(GET, ENLACES,
                        ok({{"enlaces", QJsonArray{QJsonObject{{"codigo", 7}, {"origem", "A"}, {"destino", "B"}}}}}));
        srv->segurar(caminho);
        abrir();
        ficha->mostrarAba(FichaDispositivo::Aba(aba));
        QWidget* p = pagina(FichaDispositivo::Aba(aba));
        ESPERAR(srv->seguradas(caminho) >= 1);
        // Gives answers from routes that are not held time to arrive, since they must not end the
        // waiting state of this tab.
        QTest::qWait(50);

        const QStringList esperando = avisosVisiveis(p);
        // Without this, a page with no notice at all would pass the loop below.
        QVERIFY(!esperando.isEmpty());
        for (const QString& t : esperando)
            QCOMPARE(t, QStringLiteral("Carregando…"));
        for (AvisoDeCarga* a : p->findChildren<AvisoDeCarga*>())
            if (a->isVisible())
                QVERIFY(a->styleSheet().contains(Tema::claro().neutro.name()));
        for (QLabel* vazio : p->findChildren<QLabel*>(QStringLiteral("vazioInventario")))
            QVERIFY(!vazio->isVisible());
        for (GraficoSerie* g : p->findChildren<GraficoSerie*>()) {
            // Painting is when a chart would fall back to its empty text, so it is forced before
            // the property is checked.
            g->grab();
            QVERIFY(!g->property("zarn_texto_vazio").isValid());
        }

        srv->soltar(caminho);
        ESPERAR(avisosVisiveis(p).isEmpty());
        // Tabs made of charts have no table, so for them the vanished notice is the whole check.
        if (auto* t = p->findChild<QTableWidget*>())
            ESPERAR(t->rowCount() > 0);
    }

    void pedidoQueFalhaTrocaOCarregandoPelaFalha_data() { abasQueEsperam(); }

    void pedidoQueFalhaTrocaOCarregandoPelaFalha()
    {
        QFETCH(int, aba);
        QFETCH(QString, caminho);
        srv->roteirizar(GET, caminho,
                        RespostaRoteirizada::json(QJsonObject{{"ok", false}, {"erro", "banco fora"}}, 500));
        abrir();
        ficha->mostrarAba(FichaDispositivo::Aba(aba));
        QWidget* p = pagina(FichaDispositivo::Aba(aba));
        // The emptiness test comes first because first() needs at least one element, and the page
        // may show no notice for a moment.
        ESPERAR(!avisosVisiveis(p).isEmpty() && avisosVisiveis(p).first().contains(QStringLiteral("banco fora")));
        // Each visible notice must have reached the failed phase; one left in the loading phase
        // beside the error would fail here.
        for (AvisoDeCarga* a : p->findChildren<AvisoDeCarga*>()) {
            if (a->isVisible()) {
                QCOMPARE(a->fase(), AvisoDeCarga::Fase::Falhou);
                QVERIFY(a->styleSheet().contains(Tema::claro().erro.name()));
            }
        }
    }

    // Resposta sem nada: o texto de vazio, depois do carregando.
    void respostaVaziaMostraOTextoDeVazio()
    {
        abrir();
        ficha->mostrarAba(FichaDispositivo::Aba::Consumo);
        QWidget* p = pagina(FichaDispositivo::Aba::Consumo);
        // Comparing the whole list requires this to be the one visible notice, so a loading text
        // left next to it would keep the wait from ending.
        ESPERAR(avisosVisiveis(p) == QStringList{QStringLiteral("Nenhum enlace ligado a este dispositivo.")});
        ficha->mostrarAba(FichaDispositivo::Aba::Interfaces);
        ESPERAR(avisosVisiveis(pagina(FichaDispositivo::Aba::Interfaces))
                == QStringList{QStringLiteral("Nenhuma interface coletada ainda.")});
    }

    // Memória IA: "carregando…" sem o texto de nenhum reconhecimento; a falha no lugar.
    void memoriaIaEsperaSemTextoDeVazio()
    {
        // This tab shows its state in its own label and in the placeholder of the text box, so the
        // shared tests over abasQueEsperam do not cover it.
        srv->segurar(MEMORIA);
        abrir();
        ficha->mostrarAba(FichaDispositivo::Aba::MemoriaIa);
        auto* aba = ficha->findChild<AbaMemoriaIa*>();
        ESPERAR(srv->seguradas(MEMORIA) >= 1);
        QCOMPARE(aba->rotuloMemoriaIa->text(), QStringLiteral("carregando…"));
        QVERIFY(aba->textoMemoriaIa->placeholderText().isEmpty());
        srv->soltar(MEMORIA);
        // The default answer says the recognition is finished but brings no text, so a placeholder
        // may appear now, and not earlier.
        ESPERAR(!aba->textoMemoriaIa->placeholderText().isEmpty());
        QVERIFY(aba->rotuloMemoriaIa->text() != QStringLiteral("carregando…"));
    }

    void memoriaIaQueFalhaDizAFalha()
    {
        srv->roteirizar(GET, MEMORIA, RespostaRoteirizada::json(QJsonObject{{"ok", false}, {"erro", "sem banco"}}, 500));
        abrir();
        ficha->mostrarAba(FichaDispositivo::Aba::MemoriaIa);
        auto* aba = ficha->findChild<AbaMemoriaIa*>();
        ESPERAR(aba->rotuloMemoriaIa->text().contains(QStringLiteral("sem banco")));
        // The placeholder stays empty on failure too, so an error is not mistaken for a device
        // without any memory.
        QVERIFY(aba->textoMemoriaIa->placeholderText().isEmpty());
    }
};

QTEST_MAIN(TesteLeiauteFicha)
#include "tst_leiauteficha.moc"
