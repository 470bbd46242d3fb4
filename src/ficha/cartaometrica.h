#pragma once
#include <QColor>
#include <QList>
#include <QPointF>
#include <QWidget>

#include "nucleo/tema.h"

class QLabel;

namespace zarn {

// Cartão de uma métrica ao vivo: título em caixa alta pequena, valor grande,
// barra de nível (cartões de percentual) e a linha do histórico com o ponto
// mais novo marcado. Sem timers, sem pedidos, sem sinais: quem alimenta é a
// ficha, e cada chamada troca todo o estado mostrado.
class CartaoMetrica : public QWidget {
    Q_OBJECT
public:
    // Mais pontos que isto na linha do histórico e ela é afinada.
    static constexpr int MAX_PONTOS_LINHA = 120;

    CartaoMetrica(const QString& titulo, bool percentual, const Tema& tema, QWidget* parent = nullptr);

    void definirTema(const Tema& tema);
    // Com dado, "%1 %" e a cor do nível; sem dado, "—" em cinza.
    void definirPercentual(double valor, bool temDado, const QList<double>& historico);
    // Texto e cor dados por quem chama (a latência); tira o preenchimento da barra.
    void definirValor(const QString& texto, const QList<double>& historico, const QColor& cor);

    // A cor do nível de um percentual (sem dado: cinza).
    static QColor corDoNivel(double valor, bool temDado);
    // Pontos da linha do histórico num cartão de largura w e altura h: no
    // máximo MAX_PONTOS_LINHA + 1, terminando sempre no valor mais novo.
    static QList<QPointF> pontosDaLinha(const QList<double>& historico, int w, int h);

    QColor corValor() const { return m_corValor; }
    double percentual() const { return m_percentual; }
    QString textoValor() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* m_rotuloTitulo;
    QLabel* m_rotuloValor;
    double m_percentual = -1;
    QList<double> m_historico;
    QColor m_corValor;
    const bool m_comBarra;
    QColor m_corCartao;
    QColor m_corBorda;
    QColor m_corTexto;
    QColor m_corTextoSuave;
    QColor m_corTrilho;
};

}
