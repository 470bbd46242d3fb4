// As contas por pixel da escrita direta que servem a todos (a mistura de
// imagens prontas), sobre um pacote de vetores (P, de pacote4.h ou
// pacote8.h). Sem guarda de inclusão, de propósito: quem usa
// inclui este arquivo num espaço de nomes seu, uma vez para cada largura de
// vetor, e a de oito dentro da parte compilada para AVX2 (contasdiretas.cpp;
// camadaesparsa.cpp o inclui só com quatro, em linha). Por isso ele não
// inclui nada: tudo o que usa já foi incluído antes, fora da parte compilada
// para AVX2 (as funções em linha de fora seguem valendo em qualquer
// processador). Os pixels saem iguais com qualquer pacote.
// Os pixels [x0, x1) em pacotes de P, o que sobra em pacotes de quatro e o
// resto um a um: vetor(pacote, x) para o pacote que começa em x, um(x).
template<typename P, typename Vetor, typename Um>
void emPacotes(int x0, int x1, const Vetor& vetor, const Um& um)
{
    int x = x0;
#if defined(__SSE2__)
    if constexpr (P::N > Pacote4::N)
        for (; x + P::N <= x1; x += P::N)
            vetor(P(), x);
    for (; x + Pacote4::N <= x1; x += Pacote4::N)
        vetor(Pacote4(), x);
#else
    Q_UNUSED(vetor);
#endif
    for (; x < x1; ++x)
        um(x);
}

// Os quatro canais de cada pixel de x vezes a/255 (a em cada metade de 16
// bits), arredondados como o Qt arredonda: EscritaDireta::multByte num pacote.
template<typename Q>
typename Q::I multByte(typename Q::I x, typename Q::I a)
{
    const typename Q::I mascara = Q::inteiro(0x00ff00ff);
    const typename Q::I meio = Q::inteiro(0x00800080);
    typename Q::I rb = Q::vezes16(Q::e(x, mascara), a);
    typename Q::I ag = Q::vezes16(Q::direita8em16(x), a);
    rb = Q::direita8em16(Q::mais16(Q::mais16(rb, Q::direita8em16(rb)), meio));
    ag = Q::mais16(Q::mais16(ag, Q::direita8em16(ag)), meio);
    return Q::ou(rb, Q::eNao(mascara, ag));
}

// Uma linha de pixels pré-multiplicados, vezes a constante ca (0..255),
// sobre o destino: d = s·ca + d·(1 − alfa(s·ca)), a conta do Qt para drawImage.
template<typename P>
void misturarLinha(quint32* d, const quint32* f, int n, quint32 ca)
{
    const int fator = static_cast<int>(ca | (ca << 16)); // ca em cada metade de 16 bits
    emPacotes<P>(
        0, n,
        [&](auto pacote, int x) {
            using Q = decltype(pacote);
            typename Q::I s = Q::lerPixels(f + x);
            if (Q::todosIguais(s, Q::zeroI()))
                return;
            const typename Q::I cheio = Q::inteiro(255);
            // Todos opacos sem opacidade: o destino nem precisa ser lido.
            if (ca == 255 && Q::todosIguais(Q::direita24(s), cheio)) {
                Q::escreverPixels(d + x, s);
                return;
            }
            if (ca != 255)
                s = multByte<Q>(s, Q::inteiro(fator));
            typename Q::I inverso = Q::menos32(cheio, Q::direita24(s));
            inverso = Q::ou(inverso, Q::esquerda16(inverso));
            Q::escreverPixels(d + x, Q::mais8(s, multByte<Q>(Q::lerPixels(d + x), inverso)));
        },
        [&](int x) {
            quint32 s = f[x];
            if (s == 0)
                return;
            if (ca != 255)
                s = EscritaDireta::multByte(s, ca);
            d[x] = s + EscritaDireta::multByte(d[x], 255u - (s >> 24));
        });
}

