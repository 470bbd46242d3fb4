#pragma once
#include <QFile>
#include <QObject>
#include <QTimer>

class QWidget;

namespace zarn {

// Conta a área que um widget e os filhos dele repintam: soma os pixels da
// região de cada pintura e grava no arquivo, a cada segundo, "pixels quadros"
// acumulados desde o começo. Só existe quando é pedida (a captura a cria com
// TAVRIN_AREA_PINTADA); sem ela o programa não olha pintura nenhuma.
class ContagemPintura : public QObject {
public:
    ContagemPintura(QWidget* alvo, const QString& arquivo);

    qint64 pixels() const { return m_pixels; }
    qint64 quadros() const { return m_quadros; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void gravar();

    QString m_arquivo;
    qint64 m_pixels = 0;
    qint64 m_retangulos = 0;
    qint64 m_quadros = 0;
    QTimer m_timer;
};

}
