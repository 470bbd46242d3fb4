// Recursos embutidos: os ícones de dispositivos que o mapa e o diálogo de
// aparência carregam pelo nome, e o ícone da janela nos seus tamanhos.
#include <QtTest>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace {

const QString kPastaIcones = QStringLiteral(":/imagens/dispositivos/");

// Desenha o ícone em lado x lado no meio de uma imagem transparente maior,
// com margem m de cada lado, para ver o que vaza da caixa.
QImage desenhar(QSvgRenderer& r, int lado, int m)
{
    QImage img(lado + 2 * m, lado + 2 * m, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    r.render(&p, QRectF(m, m, lado, lado));
    p.end();
    return img;
}

} // namespace

class TstRecursos : public QObject {
    Q_OBJECT
private slots:
    void conjuntoDeIcones();
    void icone_data();
    void icone();
    void iconeJanela_data();
    void iconeJanela();
    void iconeJanelaMestre();
};

// O catálogo do servidor refere estes nomes; um que falte vira nó sem ícone.
void TstRecursos::conjuntoDeIcones()
{
    const QStringList nomes = QDir(kPastaIcones).entryList(QDir::Files, QDir::Name);
    QCOMPARE(nomes.size(), 35);
    for (const QString& n : nomes) {
        QVERIFY2(n.endsWith(QLatin1String(".svg")), qPrintable(n));
        QVERIFY2(n == n.toLower(), qPrintable(n));
        for (const QChar c : n)
            QVERIFY2(c.isDigit() || (c >= u'a' && c <= u'z') || c == u'-' || c == u'.', qPrintable(n));
    }
    const QStringList usados = {
        "roteador.svg", "switch.svg", "servidor.svg", "firewall.svg", "olt.svg", "radio.svg",
        "cpe.svg", "access-point.svg", "camera.svg", "impressora.svg", "sensor.svg", "torre.svg"};
    for (const QString& n : usados)
        QVERIFY2(nomes.contains(n), qPrintable(n));
}

void TstRecursos::icone_data()
{
    QTest::addColumn<QString>("nome");
    const QStringList nomes = QDir(kPastaIcones).entryList(QDir::Files, QDir::Name);
    for (const QString& n : nomes)
        QTest::newRow(qPrintable(n)) << n;
}

void TstRecursos::icone()
{
    QFETCH(QString, nome);
    const QString caminho = kPastaIcones + nome;

    // O QtSvg ignora em silêncio o que não entende: texto, filtros, imagens
    // externas e classes de CSS somem do desenho sem erro algum.
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray svg = f.readAll();
    QVERIFY2(svg.size() < 4096, qPrintable(QString::number(svg.size())));
    for (const char* proibido : {"<text", "<image", "<filter", "<style", "class=", "href", "url("})
        QVERIFY2(!svg.contains(proibido), proibido);

    QSvgRenderer r(caminho);
    QVERIFY(r.isValid());
    const QRectF vb = r.viewBoxF();
    QVERIFY(!vb.isEmpty());
    QCOMPARE(vb.width(), vb.height()); // quadrado: o mapa desenha em caixa s x s

    const int lado = 40, m = 10;
    const QImage img = desenhar(r, lado, m);
    const QRect caixa(m, m, lado, lado);
    int foraDaCaixa = 0, opacos = 0, escuros = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (!caixa.contains(x, y)) {
                foraDaCaixa += c.alpha() > 0;
                continue;
            }
            if (c.alpha() < 250)
                continue;
            ++opacos;
            // O desenho colorido, não só o selo claro de fundo.
            if (QRect(m + 8, m + 8, lado - 16, lado - 16).contains(x, y) && c.lightness() < 170)
                ++escuros;
        }
    }
    QCOMPARE(foraDaCaixa, 0);
    QVERIFY2(opacos > lado * lado / 2, qPrintable(QString::number(opacos)));
    QVERIFY2(escuros > 40, qPrintable(QString::number(escuros)));
}

void TstRecursos::iconeJanela_data()
{
    QTest::addColumn<int>("lado");
    for (int lado : {16, 24, 32, 48, 64, 128, 256})
        QTest::newRow(qPrintable(QString::number(lado))) << lado;
}

void TstRecursos::iconeJanela()
{
    QFETCH(int, lado);
    const QString caminho = QStringLiteral(":/icones/icone-%1.png").arg(lado);
    QVERIFY2(QFile::exists(caminho), qPrintable(caminho));
    QImage img(caminho);
    QVERIFY(!img.isNull());
    QCOMPARE(img.size(), QSize(lado, lado));
    QVERIFY(img.hasAlphaChannel());
    // Cantos arredondados transparentes, miolo opaco.
    QCOMPARE(img.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(img.pixelColor(lado / 2, lado / 2).alpha(), 255);
}

void TstRecursos::iconeJanelaMestre()
{
    QSvgRenderer r(QStringLiteral(":/icones/tavrin.svg"));
    QVERIFY(r.isValid());
    QCOMPARE(r.viewBoxF().width(), r.viewBoxF().height());
}

QTEST_MAIN(TstRecursos)
#include "tst_recursos.moc"
