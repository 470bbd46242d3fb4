/*
 * Declares a widget that keeps the content of a map hint in value fields: a title, a subtitle,
 * text rows and, optionally, a graph label with two series of times and values. The series have an
 * entry call of their own, apart from the calls that take the rows.
 */
#pragma once
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

#include "nucleo/tema.h"

namespace zarn {

// Cartão que o mapa mostra junto ao cursor sobre um nó ou enlace. Não pega o
// mouse: os eventos passam para o mapa por baixo.
class HintMapa : public QWidget {
    Q_OBJECT
public:
    struct Linha {
        QString rotulo;
        QString valor;
        QString status;
    };

    explicit HintMapa(QWidget* pai);

    void definirTema(const Tema& tema);
    void mostrar(const QString& titulo, const QString& sub, const QList<Linha>& linhas);
    void mostrarComGrafico(const QString& titulo, const QString& sub, const QList<Linha>& linhas,
                           const QString& rotulo);
    void definirGrafico(const QList<double>& temposEntrada, const QList<double>& valoresEntrada,
                        const QList<double>& temposSaida, const QList<double>& valoresSaida,
                        const QString& rotulo);
    void posicionar(const QPointF& ponto);
    int alturaConteudo() const;
    // Overrides the QWidget hint, which layouts and adjustSize() consult.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    QFont fonteNegrito() const;
    QFont fontePequena() const;

    Tema tema;
    QString titulo;
    QString sub;
    QList<Linha> linhas;
    // Starts false, so a new hint has no graph until this is turned on.
    bool comGrafico = false;
    QString rotuloGrafico;
    QList<double> temposEntrada;
    QList<double> valoresEntrada;
    QList<double> temposSaida;
    QList<double> valoresSaida;
};

}
