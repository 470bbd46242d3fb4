#pragma once
#include <QRect>
#include <QVarLengthArray>
#include <QtGlobal>

class QImage;
class QPainter;
class QRegion;

namespace zarn {

// Os pixels da imagem em que o motor raster de um pintor desenha, para
// escrever neles sem passar pelo pintor. Só vale quando nada do pintor muda o
// resultado: composição "sobre", nenhum recorte do pintor, imagem
// pré-multiplicada ou RGB32 e o recorte do sistema em poucos retângulos.
// As contas de mistura são as mesmas do Qt, bit a bit.
class EscritaDireta {
public:
    // Até quantos retângulos do recorte do sistema ela acompanha; mais que
    // isso fica com o pintor.
    static constexpr int MAXIMO_RECORTES = 64;

    EscritaDireta() = default;
    // 'imagem' é a de imagemDoMotor(p) e 'sistema' o recorte do sistema do
    // motor, já buscados por quem chama.
    EscritaDireta(const QPainter& p, QImage* imagem, const QRegion& sistema);
    explicit EscritaDireta(const QPainter& p);

    // O mesmo que o construtor acima, sobre uma escrita vazia, sem a cópia
    // dos recortes.
    void abrir(const QPainter& p, QImage* imagem, const QRegion& sistema);

    bool valida() const { return m_bits != nullptr; }
    quint32* fileira(int y) const { return reinterpret_cast<quint32*>(m_bits + qsizetype(y) * m_bpl); }
    // Pede à memória os pixels [x0, x1] da fileira y, que serão lidos logo:
    // quem desenha uma fileira por vez pede as de algumas fileiras adiante e
    // não espera por elas (o quadro inteiro não cabe no cache).
    void antecipar(int y, int x0, int x1) const
    {
        const uchar* a = m_bits + qsizetype(y) * m_bpl + qsizetype(x0) * 4;
        const uchar* b = m_bits + qsizetype(y) * m_bpl + qsizetype(x1) * 4;
#if defined(__GNUC__)
        for (; a <= b; a += 64)
            __builtin_prefetch(a, 0, 3);
        __builtin_prefetch(b, 0, 3);
#else
        Q_UNUSED(a);
        Q_UNUSED(b);
#endif
    }
    // Pinta as fileiras y0..y1 uma a uma: trecho(y, &x0, &x1) diz os pixels
    // [x0, x1] da fileira (falso: nenhum) e pintar(y, x0, x1) os pinta. As
    // fileiras 'Adiante' à frente vão sendo pedidas à memória; o trecho de
    // cada fileira é pedido uma vez só e guardado até a vez dela.
    template<int Adiante, typename Trecho, typename Pintar>
    void porFileiras(int y0, int y1, const Trecho& trecho, const Pintar& pintar) const
    {
        struct Pedido {
            int x0 = 0;
            int x1 = 0;
            bool tem = false;
        };
        static_assert(Adiante > 0 && (Adiante & (Adiante - 1)) == 0, "a casa sai de uma máscara");
        Pedido pedidos[Adiante];
        auto pedir = [&](int y) {
            Pedido& pd = pedidos[(y - y0) & (Adiante - 1)];
            pd.tem = trecho(y, &pd.x0, &pd.x1);
            if (pd.tem)
                antecipar(y, pd.x0, pd.x1);
        };
        for (int y = y0; y < y0 + Adiante && y <= y1; ++y)
            pedir(y);
        for (int y = y0; y <= y1; ++y) {
            // A casa desta fileira é a da que vai ser pedida agora.
            const Pedido pd = pedidos[(y - y0) & (Adiante - 1)];
            if (y + Adiante <= y1)
                pedir(y + Adiante);
            if (pd.tem)
                pintar(y, pd.x0, pd.x1);
        }
    }
    // Onde se pode escrever, em pixels da imagem.
    const QVarLengthArray<QRect, MAXIMO_RECORTES>& recortes() const { return m_recortes; }

    // A imagem em que o motor raster do pintor desenha (a da janela inteira,
    // quando o pintor é de um widget), ou nulo em outros motores. O tamanho
    // dela já está em pixels e perguntá-lo não custa uma consulta à tela.
    static QImage* imagemDoMotor(const QPainter& p);

    // Os quatro canais de x vezes a/255, arredondados como o Qt arredonda.
    static quint32 multByte(quint32 x, quint32 a)
    {
        quint64 t = ((quint64(x) | (quint64(x) << 24)) & 0x00ff00ff00ff00ffULL) * a;
        t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
        t &= 0x00ff00ff00ff00ffULL;
        return quint32(t) | quint32(t >> 24);
    }

private:
    uchar* m_bits = nullptr;
    qsizetype m_bpl = 0;
    QVarLengthArray<QRect, MAXIMO_RECORTES> m_recortes;
};

}
