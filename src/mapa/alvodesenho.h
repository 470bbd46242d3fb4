#pragma once
// Como o pintor leva ao dispositivo o desenho de uma decoração de enlace.
// Serve para poupar o que cai fora da tela ou sob a Cobertura e, quando a
// transformação é só escala uniforme e translação (com antialiasing), para
// desenhar direto em pixels do dispositivo: os pontos de luz viram imagens
// prontas (imagensluz.h) e os traços saem com a largura já na escala, pelos
// traços diretos (tracodireto.h) quando o pintor deixa escrever nos pixels
// (escritadireta.h). O quadro sai o mesmo do pintor, a menos do
// antialiasing das bordas. O pintor só é tocado por pintor(): na primeira
// vez o estado dele é guardado (save) e a transformação trocada pela das
// coordenadas de pt(); o destrutor o devolve (restore). Afastado, quase
// toda decoração sai inteira direto nos pixels, e o save, a troca e o
// restore de cada enlace custavam mais que ela. Não é interface para fora
// do desenho dos enlaces.
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QVarLengthArray>

#include <algorithm>

#include "mapa/desenhoenlace.h"
#include "mapa/escritadireta.h"
#include "mapa/pingosdiretos.h"
#include "mapa/tracodireto.h"

class QPainter;

namespace zarn::desenho {

struct Pronta;

class AlvoDesenho {
public:
    AlvoDesenho(QPainter& p, const Cobertura* cobertura);
    ~AlvoDesenho();
    AlvoDesenho(const AlvoDesenho&) = delete;
    AlvoDesenho& operator=(const AlvoDesenho&) = delete;

    bool direto() const { return m_direto; }

    // O pintor, pronto para desenhar nas coordenadas de pt() e w(), sem
    // pincel; o estado de antes volta no destrutor.
    QPainter& pintor()
    {
        if (!m_guardado)
            prepararPintor();
        return m_p;
    }

    // Uma parte de 'medida' (nas coordenadas do chamador) sai menor que um
    // pixel e vai pelos pingos diretos (pingosdiretos.h).
    bool pequena(double medida) const
    {
        return m_direto && m_opacidade == 1 && m_escrita.valida() && PingosDiretos::pequena(medida * m_s);
    }
    PingosDiretos pingos() const { return PingosDiretos(m_escrita); }

    // Ponto e medida nas coordenadas em que se desenha.
    // Direto, a transformação é só escala m_s e translação: a conta do map
    // aqui mesmo, sem a chamada.
    QPointF pt(const QPointF& q) const
    {
        return m_direto ? QPointF(q.x() * m_s + m_m.dx(), q.y() * m_s + m_m.dy()) : q;
    }
    double w(double l) const { return m_direto ? l * m_s : l; }

    // A caixa (nas coordenadas do chamador) crescida de 'folga' não deixa
    // marca no quadro: está fora da tela ou inteira sob a cobertura. Um
    // pixel a mais de margem cobre o antialiasing das bordas.
    bool poupar(const QRectF& caixa, double folga) const
    {
        // Chamado muitas vezes por decoração: com escala e translação só,
        // as contas vão aqui mesmo, sem as funções gerais de retângulo.
        double x0;
        double y0;
        double x1;
        double y1;
        const QRectF c = caixa.normalized();
        if (m_direto) {
            x0 = (c.left() - folga) * m_s + m_m.dx() - 1;
            x1 = (c.right() + folga) * m_s + m_m.dx() + 1;
            y0 = (c.top() - folga) * m_s + m_m.dy() - 1;
            y1 = (c.bottom() + folga) * m_s + m_m.dy() + 1;
        } else {
            const QRectF d = m_m.mapRect(c.adjusted(-folga, -folga, folga, folga)).adjusted(-1, -1, 1, 1);
            x0 = d.left();
            x1 = d.right();
            y0 = d.top();
            y1 = d.bottom();
        }
        if (m_temVista
            && !(std::max(x0, m_vista.left()) < std::min(x1, m_vista.right())
                 && std::max(y0, m_vista.top()) < std::min(y1, m_vista.bottom())))
            return true;
        for (const QRectF& o : m_opacos)
            if (o.left() <= x0 && x1 <= o.right() && o.top() <= y0 && y1 <= o.bottom())
                return true;
        return false;
    }

    bool pouparPonto(const QPointF& c, double raio) const
    {
        return poupar(QRectF(c, c), raio);
    }

    // Encurta o traço a-b (coordenadas de desenho, meia largura r) tirando
    // das pontas o que fica inteiro sob a cobertura: a ponta nova cai dentro
    // dela, então o quadro não muda. Falso quando não sobra nada à mostra.
    bool aparar(QPointF& a, QPointF& b, double r) const;

    // O mesmo para uma linha de vários pontos, cortada só nos vértices.
    template<typename Pontos>
    void aparar(Pontos& pts, double r) const
    {
        if (m_opacos.isEmpty())
            return;
        // Os dois pontos longe das bordas do cartão o bastante para a caneta
        // não sair dele; um cartão estreito demais não esconde nada.
        const double m = r + 1.5;
        auto escondido = [&](const QPointF& p, const QPointF& q) {
            for (const QRectF& o : m_opacos) {
                const double x0 = o.left() + m;
                const double x1 = o.right() - m;
                const double y0 = o.top() + m;
                const double y1 = o.bottom() - m;
                if (x0 <= p.x() && p.x() <= x1 && y0 <= p.y() && p.y() <= y1 && x0 <= q.x() && q.x() <= x1
                    && y0 <= q.y() && q.y() <= y1)
                    return true;
            }
            return false;
        };
        int ini = 0;
        while (pts.size() - ini >= 2 && escondido(pts[ini], pts[ini + 1]))
            ++ini;
        int fim = static_cast<int>(pts.size());
        while (fim - ini >= 2 && escondido(pts[fim - 2], pts[fim - 1]))
            --fim;
        if (ini > 0 || fim < pts.size()) {
            Pontos resto;
            for (int k = ini; k < fim; ++k)
                resto.append(pts[k]);
            pts = resto;
        }
    }

    // desenharPontoDeLuz, poupando o que não aparece.
    void pontoDeLuz(const QPointF& centro, const QColor& corNucleo, const QColor& corHalo, double raio,
                    double alfa);

    // Um pulso inteiro da fibra com a cabeça em 'cabeca' e as luzes de trás a
    // 'passo' uma da outra; falso quando é preciso desenhar luz por luz (e
    // quando a direção do enlace muda a cada quadro: a imagem não voltaria).
    bool pulsoPronto(const QPointF& cabeca, const QPointF& passo, double raio, const QColor& cor);

    // Uma linha de vários pontos, em pixels do dispositivo, direto nos
    // pixels (tracodireto.h); falso quando não dá, e aí quem chama usa o
    // pintor.
    bool linhaDireta(const QPointF* pts, int n, const TracoReto* tracos, int nTracos)
    {
        return desenho::linhaDireta(m_escrita, pts, n, tracos, nTracos);
    }

    bool linhaDireta(const QPointF* pts, int n, double largura, const QColor& cor)
    {
        const TracoReto t{largura, cor};
        return linhaDireta(pts, n, &t, 1);
    }

    // desenharTracoBrilhante de a a b (pixels do dispositivo), direto.
    bool tracoBrilhanteDireto(const QPointF& a, const QPointF& b, const QColor& cor, double largura,
                              double brilho, double alfa);

private:
    void prepararPintor();
    // Parte [ta, tb] do segmento a + t·d (t em 0..1) dentro do retângulo r.
    static bool trechoDentro(const QPointF& a, const QPointF& d, const QRectF& r, double* ta, double* tb);
    void blit(bool nucleo, const QColor& cor, double raio, double ix, double iy, int qx, int qy, double opacidade);
    // Põe uma imagem pronta (pré-multiplicada) com o canto num pixel inteiro
    // do dispositivo e a opacidade dada: o mesmo que drawImage faz, com a
    // mesma conta (fonte vezes opacidade, sobre o destino), sem o custo de
    // cada chamada do pintor para imagens pequenas.
    void porImagem(const Pronta& img, const QPointF& canto, double opacidade);

    QPainter& m_p;
    QTransform m_m;
    bool m_temVista = false;
    QRectF m_vista;
    bool m_direto = false;
    double m_s = 1;
    double m_opacidade = 1;
    QVarLengthArray<QRectF, 6> m_opacos;
    bool m_mudaDeDirecao = false;
    bool m_guardado = false;
    EscritaDireta m_escrita;
};

}
