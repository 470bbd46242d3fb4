// O piso da CPU parada: um widget do Qt puro, do tamanho da janela do mapa,
// que repinta um pedaço de LADO x LADO pixels a cada 16 ms (o tique do mapa),
// trocando a cor a cada quadro para o pedaço mudar de verdade.
//   tavrin-widget-puro [--lado 10] [--largura 1920] [--altura 1080]
// bench/cpu_repouso.sh o roda sob o mesmo Xvfb do cliente e compara os dois.
#include <QApplication>
#include <QCommandLineParser>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <QWidget>

namespace {

// O mesmo ritmo do tique da animação do mapa.
constexpr int TIQUE_MS = 16;

class WidgetPuro : public QWidget {
public:
    WidgetPuro(int lado, int pedacos) : m_lado(lado), m_pedacos(pedacos)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            ++m_quadro;
            QRegion regiao;
            for (int k = 0; k < m_pedacos; ++k)
                regiao += QRect(20 + (k % 8) * 200, 20 + (k / 8) * 200 + (k % 3) * 30, m_lado, m_lado);
            update(regiao);
        });
        m_timer.start(TIQUE_MS);
    }

protected:
    void paintEvent(QPaintEvent* evento) override
    {
        QPainter p(this);
        p.fillRect(evento->rect(), m_quadro % 2 ? QColor(30, 64, 175) : QColor(15, 23, 42));
    }

private:
    int m_lado;
    int m_pedacos;
    int m_quadro = 0;
    QTimer m_timer;
};

}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser opcoes;
    opcoes.addOptions({{"lado", "lado do pedaço repintado", "px", "10"},
                       {"largura", "largura da janela", "px", "1920"},
                       {"altura", "altura da janela", "px", "1080"},
                       {"pedacos", "quantos pedaços separados repintar", "n", "1"}});
    opcoes.process(app);
    WidgetPuro w(opcoes.value("lado").toInt(), opcoes.value("pedacos").toInt());
    w.resize(opcoes.value("largura").toInt(), opcoes.value("altura").toInt());
    w.show();
    return app.exec();
}
