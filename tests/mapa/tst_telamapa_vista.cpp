#include <QImage>
#include <QtTest>

#include "fixturatelamapa.h"
#include "mapa/telamapa.h"

using namespace zarn;
using namespace fixtura;

namespace {

// Nós em fileiras desencontradas, com nomes longos (cortados no cartão),
// objetos e enlaces de todos os tipos, com e sem rótulo de tráfego: com a
// animação ligada, os pedaços dos enlaces se espalham por vários níveis.
Mapa mapaDaVista()
{
    Mapa m;
    m.redes = {rede(1, QStringLiteral("Matriz"))};
    constexpr int POR_FILEIRA = 7;
    constexpr int TOTAL = 28;
    for (int i = 1; i <= TOTAL; ++i) {
        const QString chave = QString::number(i);
        const double x = ((i - 1) % POR_FILEIRA) * 190 + ((i - 1) / POR_FILEIRA % 2) * 70;
        const double y = ((i - 1) / POR_FILEIRA) * 150;
        m.nos << (i % 6 == 0 ? objeto(chave, 1, x, y)
                             : dispositivo(chave, 1, x, y,
                                           QStringLiteral("roteador da torre %1 do bairro").arg(i)));
    }
    const QStringList tipos = {QStringLiteral("CABO"), QStringLiteral("FIBRA"), QStringLiteral("PTP"),
                               QStringLiteral("CABO_100M"), QStringLiteral("VPN"), QStringLiteral("TRUNK")};
    int codigo = 1;
    for (int i = 1; i <= TOTAL; ++i)
        for (const int salto : {1, POR_FILEIRA, POR_FILEIRA + 2}) {
            if (i + salto > TOTAL)
                continue;
            Enlace e = enlace(codigo, QString::number(i), QString::number(i + salto),
                              tipos.at(codigo % tipos.size()));
            e.monitorar = codigo % 4 != 0;
            m.enlaces << e;
            ++codigo;
        }
    return m;
}

void aplicarEstado(TelaMapa& tela, const Mapa& m)
{
    QHash<QString, Estado> porNo;
    for (const No& n : m.nos) {
        if (n.ehObjeto)
            continue;
        Estado e;
        e.status = n.codigo % 5 == 3 ? QStringLiteral("offline") : QStringLiteral("online");
        e.cpu = n.codigo * 3;
        e.latencia = 2;
        e.idade_seg = 4;
        porNo.insert(n.chave, e);
    }
    QHash<int, Enlace> porEnlace;
    for (const Enlace& e : m.enlaces) {
        Enlace t = e;
        t.entrada_bps = 4.1e5 * (e.codigo % 7);
        t.saida_bps = 2.3e5 * (e.codigo % 5);
        t.idade_seg = 2;
        porEnlace.insert(e.codigo, t);
    }
    tela.aplicarEstado(porNo, porEnlace);
}

QImage quadro(TelaMapa& tela)
{
    QImage img(tela.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    tela.render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return img;
}

// A mudança de vista da tabela.
enum class Mudanca { Aproximar, Afastar, Reajustar, VistaSalva };

constexpr double FATOR_BOTAO = 1.25;
const QPointF CENTRO(620, 240);
const QString ESCOPO = QStringLiteral("teste-vista");

// Uma tela com o relógio da animação parado, no estado de sempre, em 'escala'.
void montar(TelaMapa& tela, const Mapa& m, double escala)
{
    tela.resize(900, 520);
    tela.fixarRelogioAnimacao(1234);
    tela.definirTema(Tema::escuroPadrao());
    tela.definirEscopoVista(ESCOPO);
    tela.definirMapa(m);
    tela.definirVista(1);
    PrefsMapa prefs;
    prefs.animacao = true;
    tela.definirPrefs(prefs);
    aplicarEstado(tela, m);
    tela.aplicarCentro(CENTRO, escala);
}

void mudar(TelaMapa& tela, Mudanca mudanca)
{
    switch (mudanca) {
    case Mudanca::Aproximar:
        tela.aproximar(FATOR_BOTAO);
        break;
    case Mudanca::Afastar:
        tela.aproximar(1 / FATOR_BOTAO);
        break;
    case Mudanca::Reajustar:
        tela.reajustar();
        break;
    case Mudanca::VistaSalva:
        QVERIFY(tela.restaurarVistaSalva(1));
        break;
    }
}

}

class TstTelaMapaVista : public QObject {
    Q_OBJECT
private slots:
    void init() { isolarConfiguracoes(); }
    void mudancaComoTelaNova_data();
    void mudancaComoTelaNova();
};

void TstTelaMapaVista::mudancaComoTelaNova_data()
{
    QTest::addColumn<int>("codigoMudanca");
    QTest::addColumn<double>("escala");
    const struct {
        const char* nome;
        Mudanca mudanca;
    } mudancas[] = {{"zoom +", Mudanca::Aproximar},
                    {"zoom −", Mudanca::Afastar},
                    {"Reajustar", Mudanca::Reajustar},
                    {"vista salva", Mudanca::VistaSalva}};
    for (const auto& m : mudancas) {
        QTest::addRow("%s afastado", m.nome) << static_cast<int>(m.mudanca) << 0.3;
        QTest::addRow("%s de perto", m.nome) << static_cast<int>(m.mudanca) << 1.6;
        // 1,0 e 1,25: as linhas da grade e os corpos dos cartões caem em
        // fases que se repetem exatamente, e saem copiados.
        QTest::addRow("%s em 1,0", m.nome) << static_cast<int>(m.mudanca) << 1.0;
    }
}

// O quadro depois de uma mudança de vista que não é gesto sai igual, pixel a
// pixel, ao de uma tela nova aberta já na vista de chegada; e voltar à vista
// de antes dá o primeiro quadro de novo (o que ficou guardado de uma escala
// não vaza para a outra).
void TstTelaMapaVista::mudancaComoTelaNova()
{
    QFETCH(int, codigoMudanca);
    const auto mudanca = static_cast<Mudanca>(codigoMudanca);
    QFETCH(double, escala);
    const Mapa m = mapaDaVista();
    if (mudanca == Mudanca::VistaSalva) {
        // A vista guardada: uma escala e um centro longe dos de partida.
        TelaMapa outra;
        montar(outra, m, escala);
        outra.aplicarCentro(QPointF(300, 380), escala < 1 ? 0.55 : 2.1);
        outra.agendarSalvarVista();
        outra.gravarVistaAgendada();
    }

    TelaMapa tela;
    montar(tela, m, escala);
    tela.show();
    tela.aplicarCentro(CENTRO, escala);
    const QImage antes = quadro(tela);
    mudar(tela, mudanca);
    const QImage depois = quadro(tela);
    QVERIFY(depois != antes);

    TelaMapa nova;
    montar(nova, m, escala);
    nova.show();
    nova.aplicarCentro(CENTRO, escala);
    mudar(nova, mudanca);
    QCOMPARE(nova.escala(), tela.escala());
    QCOMPARE(nova.deslocamento(), tela.deslocamento());
    QCOMPARE(depois, quadro(nova));

    tela.aplicarCentro(CENTRO, escala);
    QCOMPARE(quadro(tela), antes);
}

QTEST_MAIN(TstTelaMapaVista)
#include "tst_telamapa_vista.moc"
