#include <QImage>
#include <QtTest>

#include "fixturatelamapa.h"
#include "mapa/telamapa.h"

using namespace zarn;
using namespace fixtura;

namespace {

// Uma grade de nós com enlaces de todos os tipos que se cruzam e rótulos de
// tráfego: com a animação ligada, os pedaços dos enlaces se espalham por
// vários níveis e um remendo fora do lugar aparece.
constexpr int COLUNAS = 6;
constexpr int LINHAS = 4;

// 'translucido': um dispositivo que cai é translúcido enquanto online.
Mapa mapaDenso(bool translucido)
{
    Mapa m;
    m.redes = {rede(1, QStringLiteral("Matriz"))};
    for (int l = 0; l < LINHAS; ++l)
        for (int c = 0; c < COLUNAS; ++c) {
            const int i = l * COLUNAS + c + 1;
            const QString chave = QString::number(i);
            m.nos << (i % 7 == 0 ? objeto(chave, 1, c * 170 + (l % 2) * 40, l * 130)
                                 : dispositivo(chave, 1, c * 170 + (l % 2) * 40, l * 130));
        }
    // Translúcido enquanto online, opaco quando cai (a cor de fora da linha
    // vence): o que as camadas de baixo guardam sob ele muda.
    if (translucido)
        m.nos[11].cor = QColor(37, 99, 235, 140);
    const QStringList tipos = {QStringLiteral("FIBRA"), QStringLiteral("CABO"), QStringLiteral("PTP"),
                               QStringLiteral("VPN"), QStringLiteral("CABO_100M"), QStringLiteral("WIFI")};
    const int total = COLUNAS * LINHAS;
    int codigo = 1;
    for (int i = 1; i <= total; ++i)
        for (const int salto : {1, COLUNAS + 1, 2 * COLUNAS - 1}) {
            const int j = i + salto;
            if (j > total)
                continue;
            Enlace e = enlace(codigo, QString::number(i), QString::number(j), tipos.at(codigo % tipos.size()));
            e.monitorar = codigo % 3 != 0;
            m.enlaces << e;
            ++codigo;
        }
    return m;
}

// O estado de cada nó e o tráfego de cada enlace; 'passo' muda os status de
// alguns dispositivos e todo o tráfego.
QHash<QString, Estado> estados(const Mapa& m, bool mudaStatus)
{
    QHash<QString, Estado> r;
    for (const No& n : m.nos) {
        if (n.ehObjeto)
            continue;
        Estado e;
        e.status = mudaStatus && n.codigo % 5 == 2 ? QStringLiteral("offline") : QStringLiteral("online");
        e.cpu = n.codigo;
        e.latencia = 3;
        e.idade_seg = 4;
        r.insert(n.chave, e);
    }
    return r;
}

// O tráfego da consulta seguinte.
enum class Trafego {
    Igual,
    Perto, // em volta do limiar da animação por dados
    MaisLargo, // todo rótulo de tráfego fica bem mais largo
    MesmaLargura, // outros algarismos, o mesmo número deles: a caixa fica
    Enorme, // textos mais largos que o maior de humanoBps abaixo de mil Tbit/s
};

QHash<int, Enlace> trafego(const Mapa& m, Trafego modo)
{
    QHash<int, Enlace> r;
    for (const Enlace& e : m.enlaces) {
        Enlace t = e;
        // Em volta do limiar padrão (1 Mbit/s): com a animação por dados,
        // mudar o tráfego liga e desliga a decoração de alguns enlaces.
        t.entrada_bps = 3.1e5 * (e.codigo % 9);
        t.saida_bps = 0.9e5 * (e.codigo % 4);
        switch (modo) {
        case Trafego::Igual:
            break;
        case Trafego::Perto:
            t.entrada_bps = 1.7e5 * (e.codigo % 9);
            t.saida_bps = 2.2e5 * (e.codigo % 4);
            break;
        case Trafego::MaisLargo:
            t.entrada_bps = 1.873e8 + 1.1e6 * e.codigo;
            t.saida_bps = 9.4e8 - 1.3e6 * e.codigo;
            break;
        case Trafego::MesmaLargura:
            t.entrada_bps = 4.2e5 * (e.codigo % 9);
            t.saida_bps = 0.7e5 * (e.codigo % 4);
            break;
        case Trafego::Enorme:
            t.entrada_bps = 4.4e18 * (e.codigo % 3 + 1);
            t.saida_bps = 1e3;
            break;
        }
        t.idade_seg = 2;
        r.insert(e.codigo, t);
    }
    return r;
}

QImage quadro(TelaMapa& tela)
{
    QImage img(tela.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    tela.render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return img;
}

// Uma tela com o relógio da animação parado: dois quadros no mesmo estado
// saem iguais.
void montar(TelaMapa& tela, const Mapa& m, const PrefsMapa& prefs, double escala)
{
    tela.resize(900, 520);
    tela.fixarRelogioAnimacao(1234);
    tela.definirTema(Tema::escuroPadrao());
    tela.definirMapa(m);
    tela.definirVista(1);
    tela.definirPrefs(prefs);
    tela.aplicarCentro(QPointF(460, 200), escala);
}

QImage quadroInteiro(const Mapa& m, const PrefsMapa& prefs, double escala, const QHash<QString, Estado>& porNo,
                     const QHash<int, Enlace>& porEnlace)
{
    TelaMapa tela;
    montar(tela, m, prefs, escala);
    tela.aplicarEstado(porNo, porEnlace);
    return quadro(tela);
}

}

Q_DECLARE_METATYPE(Trafego)

class TstTelaMapaRemendo : public QObject {
    Q_OBJECT
private slots:
    void init() { isolarConfiguracoes(); }
    void estadoNovoComoQuadroInteiro_data();
    void estadoNovoComoQuadroInteiro();
};

void TstTelaMapaRemendo::estadoNovoComoQuadroInteiro_data()
{
    QTest::addColumn<bool>("animacao");
    QTest::addColumn<bool>("porDados");
    QTest::addColumn<double>("escala");
    QTest::addColumn<bool>("mudaStatus");
    QTest::addColumn<Trafego>("trafegoNovo");
    QTest::addColumn<bool>("translucido");
    QTest::addColumn<bool>("semEnlaces");
    QTest::newRow("parado, status") << false << false << 1.0 << true << Trafego::Igual << false << false;
    QTest::newRow("parado, tráfego") << false << false << 1.0 << false << Trafego::Perto << false << false;
    QTest::newRow("animado, status") << true << false << 1.0 << true << Trafego::Igual << false << false;
    QTest::newRow("animado, cartão fica opaco") << true << false << 1.0 << true << Trafego::Igual << true << false;
    QTest::newRow("animado, status e tráfego") << true << false << 1.0 << true << Trafego::Perto << true << false;
    QTest::newRow("animado afastado, status e tráfego") << true << false << 0.45 << true << Trafego::Perto << true << false;
    QTest::newRow("animado por dados, tráfego") << true << true << 1.0 << false << Trafego::Perto << false << false;
    QTest::newRow("animado por dados afastado, tudo") << true << true << 0.45 << true << Trafego::Perto << true << false;
    QTest::newRow("animado de perto, tudo") << true << false << 1.8 << true << Trafego::Perto << true << false;
    // Só cores e textos mudam: os pedaços são renovados no lugar, também bem
    // afastado, com um cartão translúcido que fica como estava.
    QTest::newRow("animado bem afastado, status e tráfego") << true << false << 0.2 << true << Trafego::Perto << false
                                                            << false;
    QTest::newRow("animado bem afastado, cartão fica opaco") << true << false << 0.2 << true << Trafego::Perto << true
                                                             << false;
    QTest::newRow("animado, cartão translúcido fica, tráfego") << true << false << 1.0 << false << Trafego::Perto
                                                               << true << false;
    // Sem enlace nenhum, as camadas não têm nível além do fundo.
    QTest::newRow("sem enlaces, status") << true << false << 1.0 << true << Trafego::Igual << false << true;
    // O tráfego muda a largura de todo rótulo: os níveis dos rótulos não
    // mudam, as camadas dos níveis crescem na borda da vista.
    QTest::newRow("parado, rótulos mais largos") << false << false << 1.0 << false << Trafego::MaisLargo << false
                                                << false;
    QTest::newRow("animado, rótulos mais largos") << true << false << 1.0 << true << Trafego::MaisLargo << false
                                                 << false;
    QTest::newRow("animado afastado, rótulos mais largos") << true << false << 0.45 << false << Trafego::MaisLargo
                                                          << true << false;
    QTest::newRow("animado de perto, rótulos mais largos") << true << false << 1.8 << true << Trafego::MaisLargo
                                                          << false << false;
    // Na escala do mapa inteiro os rótulos que mudam de largura trocam de
    // imagem pela reserva (com os pixels de outro rótulo).
    QTest::newRow("animado bem afastado, rótulos mais largos") << true << false << 0.2 << true << Trafego::MaisLargo
                                                              << false << false;
    // A mesma caixa com outros textos: o fundo pronto do rótulo serve.
    QTest::newRow("animado, rótulos da mesma largura") << true << false << 1.0 << false << Trafego::MesmaLargura
                                                      << false << false;
    // Mais largo que o envoltório dos níveis: os níveis são refeitos.
    QTest::newRow("animado, rótulos enormes") << true << false << 1.0 << true << Trafego::Enorme << false << false;
}

// Uma consulta de estado nova remenda as camadas guardadas só onde os nós e
// enlaces mudaram: o quadro sai igual, pixel a pixel, ao de uma tela que
// pintou tudo no mesmo estado; e voltar ao estado de antes também.
void TstTelaMapaRemendo::estadoNovoComoQuadroInteiro()
{
    QFETCH(bool, animacao);
    QFETCH(bool, porDados);
    QFETCH(double, escala);
    QFETCH(bool, mudaStatus);
    QFETCH(Trafego, trafegoNovo);
    QFETCH(bool, translucido);
    QFETCH(bool, semEnlaces);
    PrefsMapa prefs;
    prefs.animacao = animacao;
    prefs.por_dados = porDados;
    Mapa m = mapaDenso(translucido);
    if (semEnlaces)
        m.enlaces.clear();
    const QHash<QString, Estado> antes = estados(m, false);
    const QHash<int, Enlace> trafegoAntes = trafego(m, Trafego::Igual);
    const QHash<QString, Estado> depois = estados(m, mudaStatus);
    const QHash<int, Enlace> trafegoDepois = trafego(m, trafegoNovo);

    TelaMapa tela;
    montar(tela, m, prefs, escala);
    tela.aplicarEstado(antes, trafegoAntes);
    const QImage primeiro = quadro(tela);
    tela.aplicarEstado(depois, trafegoDepois);
    const QImage remendado = quadro(tela);
    QVERIFY(remendado != primeiro);
    QCOMPARE(remendado, quadroInteiro(m, prefs, escala, depois, trafegoDepois));
    tela.aplicarEstado(antes, trafegoAntes);
    QCOMPARE(quadro(tela), primeiro);
    // Na volta as imagens dos rótulos vêm da reserva, com os pixels de antes.
    tela.aplicarEstado(depois, trafegoDepois);
    QCOMPARE(quadro(tela), remendado);
}

QTEST_MAIN(TstTelaMapaRemendo)
#include "tst_telamapa_remendo.moc"
