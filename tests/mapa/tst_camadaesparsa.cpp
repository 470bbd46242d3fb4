#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

#include "mapa/camadaesparsa.h"
#include "mapa/escritadireta.h"

using namespace zarn;

namespace {

// Uma camada como a dos nós: cartões opacos de bordas suaves, texto, áreas
// translúcidas, trechos opacos e vãos curtos e pixels soltos.
QImage camada(const QSize& tamanho)
{
    QImage img(tamanho, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(22, 163, 74));
    p.drawRoundedRect(QRectF(10.3, 5.6, 120.4, 40.2), 9, 9);
    p.drawRoundedRect(QRectF(-20.5, 60.5, 80, 30), 9, 9);
    p.setBrush(QColor(220, 38, 38, 140));
    p.drawEllipse(QRectF(90.2, 30.7, 90, 50));
    p.setPen(Qt::white);
    p.drawText(QPointF(20, 30), QStringLiteral("Equipamento 1"));
    p.end();
    QRandomGenerator r(11);
    for (int y = 0; y < img.height(); ++y) {
        auto* f = reinterpret_cast<quint32*>(img.scanLine(y));
        // Trecho opaco curto, vão curto e outro trecho; e um pixel solto.
        if (y % 7 == 0)
            for (int x = 150; x < 170; ++x)
                f[x] = (x >= 155 && x < 158) ? 0 : x < 160 ? 0xff203040u : qPremultiply(qRgba(200, 100, 50, 90));
        f[r.bounded(img.width())] = qPremultiply(qRgba(255, 255, 0, r.bounded(256)));
    }
    return img;
}

// Um fundo como o do mapa: opaco, com a grade de linhas finas a cada poucos
// pixels (o liso entre elas vira preenchimento: muitas faixas por fileira)
// e um cabo de través.
QImage fundoComGrade(const QSize& tamanho)
{
    QImage img(tamanho, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(15, 23, 42));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(51, 65, 85), 1));
    for (double x = 3.5; x < tamanho.width(); x += 24)
        p.drawLine(QPointF(x, 0), QPointF(x, tamanho.height()));
    p.setPen(QPen(QColor(194, 118, 58), 5));
    p.drawLine(QPointF(-10, 10), QPointF(tamanho.width() + 10, tamanho.height() - 20));
    p.end();
    // Um trecho sem nada no canto: a fileira tem vazio também.
    for (int y = 0; y < 6; ++y)
        std::fill_n(reinterpret_cast<quint32*>(img.scanLine(y)) + 200, 40, 0u);
    return img;
}

QImage destinoInicial(QImage::Format formato, const QSize& tamanho = QSize(200, 120))
{
    QImage img(tamanho, formato);
    QRandomGenerator r(5);
    for (int y = 0; y < img.height(); ++y) {
        auto* d = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            d[x] = formato == QImage::Format_RGB32 ? (0xff000000u | r.generate()) : qPremultiply(r.generate());
    }
    return img;
}

// Pinta em 'destino' com a região do sistema dada (vazia: a imagem toda).
template<typename F>
void pintar(QImage& destino, const QRegion& regiao, F desenho)
{
    destino.paintEngine()->setSystemClip(regiao);
    QPainter p(&destino);
    desenho(p);
    p.end();
    destino.paintEngine()->setSystemClip(QRegion());
}

// Pôr as faixas da imagem 'img' em 'destino', na região dada, dá pixel a
// pixel o mesmo que o drawImage do Qt.
void conferirComoDrawImage(const CamadaEsparsa& faixas, const QImage& img, const QPoint& canto,
                           const QRegion& regiao, const QImage& destino)
{
    QImage esperado = destino;
    QImage obtido = destino;
    pintar(esperado, regiao, [&](QPainter& p) { p.drawImage(canto, img); });
    pintar(obtido, regiao, [&](QPainter& p) {
        const EscritaDireta escrita(p);
        QVERIFY(escrita.valida());
        faixas.por(escrita, canto);
    });
    QCOMPARE(obtido, esperado);
}

}

class TstCamadaEsparsa : public QObject {
    Q_OBJECT
private slots:
    void comoDrawImage_data();
    void comoDrawImage();
    void fundoSobACamadaComoAsDuasImagens_data();
    void fundoSobACamadaComoAsDuasImagens();
    void cortadaSoServeSobAMesmaCamada();
    void cantoSoEmPixelInteiro();
    void guardaSoOConteudo();
    void remendoComoAnaliseInteira_data();
    void remendoComoAnaliseInteira();
    void muitasFaixasEmRetangulosComoDrawImage_data();
    void muitasFaixasEmRetangulosComoDrawImage();
};

void TstCamadaEsparsa::comoDrawImage_data()
{
    QTest::addColumn<int>("formato");
    QTest::addColumn<QPoint>("canto");
    QTest::addColumn<QRegion>("regiao");
    QRegion duas(QRect(0, 0, 70, 120));
    duas += QRect(100, 20, 60, 50);
    const int pm = QImage::Format_ARGB32_Premultiplied;
    const int rgb = QImage::Format_RGB32;
    QTest::newRow("pré-multiplicada, na origem") << pm << QPoint(0, 0) << QRegion();
    QTest::newRow("pré-multiplicada, meio fora") << pm << QPoint(-2, -3) << QRegion();
    QTest::newRow("pré-multiplicada, passa da borda") << pm << QPoint(30, 45) << QRegion();
    QTest::newRow("pré-multiplicada, região de dois retângulos") << pm << QPoint(-2, -2) << duas;
    QTest::newRow("RGB32, meio fora") << rgb << QPoint(-2, -3) << QRegion();
    QTest::newRow("RGB32, região de dois retângulos") << rgb << QPoint(7, 4) << duas;
}

// Pôr pelas faixas dá, pixel a pixel, o mesmo que o drawImage do Qt.
void TstCamadaEsparsa::comoDrawImage()
{
    QFETCH(int, formato);
    QFETCH(QPoint, canto);
    QFETCH(QRegion, regiao);
    const QImage img = camada(QSize(200, 100));
    CamadaEsparsa faixas;
    faixas.analisar(img, 1);
    QVERIFY(faixas.analisada(1));
    QVERIFY(!faixas.analisada(2));

    conferirComoDrawImage(faixas, img, canto, regiao, destinoInicial(static_cast<QImage::Format>(formato)));
}

void TstCamadaEsparsa::fundoSobACamadaComoAsDuasImagens_data()
{
    comoDrawImage_data();
}

// O fundo copiado só fora do opaco da camada e a camada por cima: o mesmo
// quadro de pôr as duas imagens inteiras, uma sobre a outra.
void TstCamadaEsparsa::fundoSobACamadaComoAsDuasImagens()
{
    QFETCH(int, formato);
    QFETCH(QPoint, canto);
    QFETCH(QRegion, regiao);
    QImage fundo(204, 124, QImage::Format_RGB32);
    fundo.fill(QColor(15, 23, 42));
    {
        QPainter p(&fundo);
        p.setPen(QColor(148, 163, 184));
        for (int x = 0; x < fundo.width(); x += 13)
            p.drawLine(x, 0, fundo.width() - x, fundo.height());
    }
    const QImage nos = camada(QSize(200, 100));
    CamadaEsparsa faixas;
    faixas.analisar(nos, 7);
    const QPoint cantoFundo(-2, -2);

    QImage esperado = destinoInicial(static_cast<QImage::Format>(formato));
    pintar(esperado, regiao, [&](QPainter& p) {
        p.drawImage(cantoFundo, fundo);
        p.drawImage(canto, nos);
    });
    // O fundo inteiro, pulando o opaco na hora de pôr, e o fundo guardado já
    // sem o que fica debaixo do opaco.
    for (const bool cortado : {false, true}) {
        CamadaEsparsa faixasFundo;
        if (cortado)
            faixasFundo.analisar(fundo, 8, &faixas, canto - cantoFundo);
        else
            faixasFundo.analisar(fundo, 8);
        QImage obtido = destinoInicial(static_cast<QImage::Format>(formato));
        pintar(obtido, regiao, [&](QPainter& p) {
            const EscritaDireta escrita(p);
            faixasFundo.por(escrita, cantoFundo, &faixas, canto);
            faixas.por(escrita, canto);
        });
        QVERIFY2(obtido == esperado, cortado ? "cortado" : "inteiro");
    }
}

// O fundo cortado sob uma camada só serve sob ela, no mesmo desvio e com o
// mesmo conteúdo; fora disso tem de ser refeito (ficou com buracos).
void TstCamadaEsparsa::cortadaSoServeSobAMesmaCamada()
{
    QImage fundo(204, 124, QImage::Format_RGB32);
    fundo.fill(QColor(15, 23, 42));
    const QImage nos = camada(QSize(200, 100));
    CamadaEsparsa faixas;
    faixas.analisar(nos, 7);
    CamadaEsparsa faixasFundo;
    const QPoint desvio(2, 3);
    faixasFundo.analisar(fundo, 8, &faixas, desvio);
    QVERIFY(faixasFundo.analisada(8, &faixas, desvio));
    QVERIFY(!faixasFundo.analisada(9, &faixas, desvio));
    QVERIFY(!faixasFundo.analisada(8));
    QVERIFY(!faixasFundo.analisada(8, &faixas, desvio + QPoint(1, 0)));
    faixas.analisar(nos, 6);
    QVERIFY(!faixasFundo.analisada(8, &faixas, desvio));
    CamadaEsparsa inteira;
    inteira.analisar(fundo, 8);
    QVERIFY(inteira.analisada(8));
    QVERIFY(!inteira.analisada(8, &faixas, desvio));
}

// Só escala igual à da camada e canto em pixel inteiro, sem opacidade.
void TstCamadaEsparsa::cantoSoEmPixelInteiro()
{
    QImage destino(100, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&destino);
    QPoint canto;
    QVERIFY(CamadaEsparsa::cantoNoDispositivo(p, 1, QPointF(3, -2), &canto));
    QCOMPARE(canto, QPoint(3, -2));
    QVERIFY(!CamadaEsparsa::cantoNoDispositivo(p, 1, QPointF(3.5, 0), &canto));
    p.translate(0.25, 0);
    QVERIFY(!CamadaEsparsa::cantoNoDispositivo(p, 1, QPointF(3, 0), &canto));
    p.resetTransform();
    p.setOpacity(0.5);
    QVERIFY(!CamadaEsparsa::cantoNoDispositivo(p, 1, QPointF(3, 0), &canto));
    p.setOpacity(1);
    p.scale(2, 2);
    QVERIFY(!CamadaEsparsa::cantoNoDispositivo(p, 1, QPointF(3, 0), &canto));
    QVERIFY(CamadaEsparsa::cantoNoDispositivo(p, 2, QPointF(1.5, 2), &canto));
    QCOMPARE(canto, QPoint(3, 4));
}

// A camada guarda só o conteúdo (uma imagem de linhas finas, ou lisa com
// linhas, ocupa bem menos que a imagem), devolve a imagem igual e, limpa,
// devolve a memória.
void TstCamadaEsparsa::guardaSoOConteudo()
{
    QImage linhas(400, 300, QImage::Format_ARGB32_Premultiplied);
    linhas.fill(Qt::transparent);
    {
        QPainter p(&linhas);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(148, 163, 184, 200), 2.5));
        p.drawLine(QPointF(3.3, 7.1), QPointF(390.2, 280.6));
        p.drawLine(QPointF(10, 290), QPointF(380, 20));
    }
    CamadaEsparsa faixas;
    faixas.analisar(linhas, 3);
    QVERIFY2(faixas.bytes() < linhas.sizeInBytes() / 4, qPrintable(QString::number(faixas.bytes())));
    const QImage deVolta = faixas.imagem(2);
    QCOMPARE(deVolta.devicePixelRatio(), 2.0);
    QImage semRazao = deVolta;
    semRazao.setDevicePixelRatio(1);
    QCOMPARE(semRazao, linhas);

    // Fundo liso opaco com algumas linhas: o liso vira preenchimento e não
    // ocupa memória pixel a pixel.
    QImage fundo(400, 300, QImage::Format_RGB32);
    fundo.fill(QColor(15, 23, 42));
    {
        QPainter p(&fundo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(148, 163, 184), 1.5));
        for (int x = 0; x < fundo.width(); x += 100)
            p.drawLine(QPointF(x + 0.3, 0), QPointF(fundo.width() - x, fundo.height()));
    }
    faixas.analisar(fundo, 5);
    QVERIFY2(faixas.bytes() < fundo.sizeInBytes() / 4, qPrintable(QString::number(faixas.bytes())));
    semRazao = faixas.imagem(1);
    QCOMPARE(semRazao.convertToFormat(QImage::Format_RGB32), fundo);

    const QImage nos = camada(QSize(200, 100));
    faixas.analisar(nos, 4);
    QVERIFY(faixas.analisada(4));
    semRazao = faixas.imagem(1);
    QCOMPARE(semRazao, nos);

    faixas.limpar();
    QVERIFY(!faixas.analisada(4));
    QCOMPARE(faixas.bytes(), qint64(0));
}

void TstCamadaEsparsa::remendoComoAnaliseInteira_data()
{
    QTest::addColumn<bool>("cortada");
    QTest::addColumn<bool>("opacoMuda");
    QTest::addColumn<bool>("soTrechos");
    QTest::newRow("solta") << false << false << false;
    QTest::newRow("cortada sob outra") << true << false << false;
    QTest::newRow("o opaco muda") << false << true << false;
    QTest::newRow("só os trechos, solta") << false << false << true;
    QTest::newRow("só os trechos, cortada sob outra") << true << false << true;
    QTest::newRow("só os trechos, o opaco muda") << false << true << true;
    QTest::newRow("só os trechos, cortada, o opaco muda") << true << true << true;
}

// A camada de baixo posta e a de cima por cima, como no quadro.
static QImage umaSobAOutra(const CamadaEsparsa& baixo, const CamadaEsparsa& cima)
{
    QImage img = baixo.imagem(1);
    QPainter p(&img);
    p.drawImage(0, 0, cima.imagem(1));
    p.end();
    return img;
}

// Guardar de novo só as fileiras (ou só os trechos delas) que mudaram dá a
// mesma camada de analisar a imagem nova inteira: o mesmo quadro posto, o
// mesmo opaco para quem fica embaixo (nos trechos, um opaco que esconde o
// mesmo no quadro); e o remendo diz quando esse opaco mudou. Nos trechos, o
// que a imagem tem fora deles nem é lido.
void TstCamadaEsparsa::remendoComoAnaliseInteira()
{
    QFETCH(bool, cortada);
    QFETCH(bool, opacoMuda);
    QFETCH(bool, soTrechos);
    const QImage antes = camada(QSize(200, 100));
    QImage depois = antes;
    // O canto que muda.
    const QRect mudado(132, 82, 18, 16);
    {
        QPainter p(&depois);
        p.setRenderHint(QPainter::Antialiasing);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // Um canto sem opaco, que ganha um cartão translúcido ou opaco.
        p.fillRect(mudado, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(Qt::NoPen);
        p.setBrush(opacoMuda ? QColor(37, 99, 235) : QColor(37, 99, 235, 120));
        p.drawEllipse(QRectF(132.4, 82.1, 17, 15.5));
    }
    std::vector<char> fileiras(static_cast<size_t>(antes.height()), 0);
    std::fill(fileiras.begin() + mudado.top(), fileiras.begin() + mudado.bottom() + 1, 1);
    // Fora dos trechos, a imagem do remendo tem lixo: ele não pode ser lido.
    const QRect trecho = mudado.adjusted(-3, 0, 3, 0);
    std::vector<std::vector<CamadaEsparsa::Trecho>> trechos(static_cast<size_t>(antes.height()));
    QImage lida = depois;
    for (int y = trecho.top(); y <= trecho.bottom(); ++y) {
        trechos[static_cast<size_t>(y)].push_back({trecho.left(), trecho.right() + 1});
        auto* f = reinterpret_cast<quint32*>(lida.scanLine(y));
        for (int x = 0; x < lida.width(); ++x)
            if (!trecho.contains(x, y))
                f[x] = qPremultiply(qRgba(x * 7 % 256, 200, y * 13 % 256, (x + y) % 256));
    }
    // A camada de cima, para a versão cortada: a mesma imagem, dois pixels adiante.
    CamadaEsparsa cima;
    cima.analisar(camada(QSize(200, 100)), 7);
    const CamadaEsparsa* sob = cortada ? &cima : nullptr;
    const QPoint desvio(2, 3);

    CamadaEsparsa remendada;
    remendada.analisar(antes, 1, sob, desvio);
    const bool mudou = soTrechos ? remendada.remendarTrechos(lida, trechos, sob, desvio)
                                 : remendada.remendar(depois, fileiras, sob, desvio);
    // Nos trechos, o opaco cortado na borda deles pode dar mudança a mais, nunca a menos.
    if (soTrechos)
        QVERIFY(mudou || !opacoMuda);
    else
        QCOMPARE(mudou, opacoMuda);
    CamadaEsparsa inteira;
    inteira.analisar(depois, 1, sob, desvio);
    QVERIFY(remendada.analisada(1, sob, desvio));
    QCOMPARE(remendada.imagem(1), inteira.imagem(1));
    conferirComoDrawImage(remendada, inteira.imagem(1), QPoint(3, 4), QRegion(),
                          destinoInicial(QImage::Format_ARGB32_Premultiplied));

    // Uma camada posta sob cada uma: o opaco delas esconde o mesmo.
    const QImage baixo = camada(QSize(200, 100)).mirrored(true, false);
    CamadaEsparsa sobRemendada;
    sobRemendada.analisar(baixo, 3, &remendada, QPoint());
    CamadaEsparsa sobInteira;
    sobInteira.analisar(baixo, 3, &inteira, QPoint());
    if (soTrechos)
        QCOMPARE(umaSobAOutra(sobRemendada, remendada), umaSobAOutra(sobInteira, inteira));
    else
        QCOMPARE(sobRemendada.imagem(1), sobInteira.imagem(1));
}

void TstCamadaEsparsa::muitasFaixasEmRetangulosComoDrawImage_data()
{
    QTest::addColumn<QPoint>("canto");
    QTest::addColumn<bool>("remendada");
    QTest::newRow("na origem") << QPoint(0, 0) << false;
    QTest::newRow("canto à esquerda da tela") << QPoint(-37, 5) << false;
    QTest::newRow("canto à direita") << QPoint(50, -3) << false;
    QTest::newRow("depois de um remendo") << QPoint(-37, 5) << true;
}

// Retângulos pequenos no meio de fileiras de muitas faixas (o tique sobre a
// grade do fundo): cada um começa na faixa certa, também nas bordas dos
// atalhos das fileiras, em faixas que passam de um atalho ao outro e depois
// de um remendo, que refaz os atalhos das fileiras remendadas.
void TstCamadaEsparsa::muitasFaixasEmRetangulosComoDrawImage()
{
    QFETCH(QPoint, canto);
    QFETCH(bool, remendada);
    const QSize tamanho(330, 90);
    QImage img = fundoComGrade(tamanho);
    CamadaEsparsa faixas;
    faixas.analisar(img, 1);
    if (remendada) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(125, 211, 252), 3));
        p.drawLine(QPointF(0, 40), QPointF(330, 60));
        p.end();
        std::vector<char> fileiras(static_cast<size_t>(tamanho.height()), 0);
        std::fill(fileiras.begin() + 35, fileiras.begin() + 66, 1);
        faixas.remendar(img, fileiras);
    }
    QRegion regiao;
    for (int x : {0, 26, 63, 64, 100, 127, 128, 191, 230, 255, 256, 300, 329})
        regiao += QRect(x + canto.x(), 2 + (x % 5) * 16, 1 + x % 23, 13);
    regiao += QRect(60 + canto.x(), 70, 140, 8);

    conferirComoDrawImage(faixas, img, canto, regiao,
                          destinoInicial(QImage::Format_ARGB32_Premultiplied, QSize(400, 120)));
}

QTEST_MAIN(TstCamadaEsparsa)
#include "tst_camadaesparsa.moc"
