#pragma once
#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include "nucleo/tema.h"

namespace zarn {

class TelaMapa;

// Cartão flutuante com o mapa inteiro em miniatura e a área vista em amarelo.
// Clicar ou arrastar dentro move a visão; a barra de título move o cartão.
class Minimapa : public QWidget {
    Q_OBJECT
public:
    explicit Minimapa(TelaMapa* mapa);

    void definirTema(const Tema& tema);
    void definirPosicaoLembrada(const QPoint& p);
    void reancorar();
    void reposicionar();
    void sincronizar();

    bool posicaoLembrada() const { return m_posicaoLembrada; }
    // Quantas vezes a miniatura foi de fato redesenhada (o resto é cópia).
    int desenhosDaMiniatura() const { return m_desenhos; }

protected:
    void paintEvent(QPaintEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseMoveEvent(QMouseEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;
    void mouseDoubleClickEvent(QMouseEvent* evento) override;

private:
    QPoint presoNoPai(const QPoint& p) const;
    void navegarPara(const QPointF& posicao);

    TelaMapa* m_mapa = nullptr;
    Tema m_tema;
    qint64 m_assinatura = 0;
    bool m_assinaturaValida = false;
    bool m_arrastandoBarra = false;
    QPoint m_pontoDePega;
    bool m_navegando = false;
    bool m_posicaoLembrada = false;
    // A miniatura pronta: a tela repinta os filhos junto com ela a cada
    // quadro da animação, e redesenhar tudo só vale quando a assinatura muda.
    QPixmap m_imagem;
    qint64 m_chaveImagem = 0;
    bool m_imagemValida = false;
    int m_desenhos = 0;
};

}
