// O remendo das camadas do repouso quando o estado ao vivo muda: só onde caem
// os nós e enlaces cujo aspecto mudou (telamapa.h, RemendoDeEstado).
#include "mapa/apoiotelamapa.h"
#include "mapa/telamapa.h"

#include <algorithm>
#include <vector>

namespace zarn {

using namespace apoiomapa;

namespace {

// A folga, em pixels lógicos, de uma área de nível fixo que o remendo
// precisou aumentar.
constexpr double FOLGA_AREA_FIXA = 48;

bool mesmoEstado(const Estado& x, const Estado& y)
{
    return x.status == y.status && x.cpu == y.cpu && x.memoria == y.memoria && x.latencia == y.latencia
        && x.idade_seg == y.idade_seg;
}

}

void TelaMapa::anotarEstadoNovo(const QHash<QString, Estado>& porNo)
{
    // Na vista das redes a cor de cada rede conta todos os dispositivos dela:
    // ali as camadas são refeitas.
    if (m_redeAtual == VISTA_REDES) {
        ++m_versaoCamadas;
        m_remendo.limpar();
        return;
    }
    for (auto it = porNo.constBegin(); it != porNo.constEnd(); ++it) {
        const auto velho = m_estados.constFind(it.key());
        if (velho == m_estados.constEnd() || !mesmoEstado(*velho, *it))
            m_remendo.nos.insert(it.key());
    }
    for (auto it = m_estados.constBegin(); it != m_estados.constEnd(); ++it)
        if (!porNo.contains(it.key()))
            m_remendo.nos.insert(it.key());
}

void TelaMapa::remendarPedacos(const QTransform& paraDispositivo, const QSize& dispositivo,
                               RegioesDoRemendo* regioes)
{
    const Mapa& m = mapaDaVista();
    const MembrosDaVista& ix = membros();
    CamadasEnlaces& c = m_camadas;

    // Os nós cujo estado mudou.
    regioes->nos = GradeRemendo(dispositivo);
    for (const No& no : m.nos) {
        if (!m_remendo.nos.contains(no.chave))
            continue;
        if (noNaVista(no))
            regioes->nos.marcar(noDispositivoParaRemendo(
                paraDispositivo, caixaNo(no).adjusted(-FOLGA_NO, -FOLGA_NO, FOLGA_NO, FOLGA_NO)));
    }

    // Os pedaços dos enlaces de agora (cores, rótulos, níveis) contra os de
    // antes: um pedaço fixo que mudou de aspecto, de caixa ou de nível é
    // refeito onde estava e onde está.
    // Quase sempre só as cores e os textos mudam, não as caixas: os níveis de
    // antes servem e a grade deles não é refeita.
    CamadasEnlaces novo;
    if (!montarPedacos(novo, paraDispositivo, dispositivo, &c))
        montarPedacos(novo, paraDispositivo, dispositivo);
    constexpr int PARTES = 3;
    std::vector<int> antes(ix.enlaces.size() * PARTES, -1);
    for (size_t j = 0; j < c.pedacos.size(); ++j) {
        const PedacoEnlace& pd = c.pedacos[j];
        antes[static_cast<size_t>(pd.k) * PARTES + pd.parte] = static_cast<int>(j);
    }
    std::vector<char> visto(c.pedacos.size(), 0);
    // O nível 0 (o fundo) é remendado sempre, mesmo sem enlace nenhum.
    const size_t niveis = std::max({size_t{1}, novo.porNivel.size(), c.porNivel.size()});
    regioes->niveis.assign(niveis, GradeRemendo(dispositivo));
    auto marcar = [&](const PedacoEnlace& pd) {
        regioes->niveis[static_cast<size_t>(pd.nivel)].marcar(noDispositivoParaRemendo(paraDispositivo, pd.caixa));
    };
    for (const PedacoEnlace& pd : novo.pedacos) {
        const int j = antes[static_cast<size_t>(pd.k) * PARTES + pd.parte];
        if (j >= 0)
            visto[static_cast<size_t>(j)] = 1;
        // As decorações animadas são pintadas a cada quadro, fora das camadas.
        if (pd.parte == ParteAnimada)
            continue;
        const PedacoEnlace* velho = j >= 0 ? &c.pedacos[static_cast<size_t>(j)] : nullptr;
        if (velho && velho->aspecto == pd.aspecto && velho->nivel == pd.nivel && velho->caixa == pd.caixa)
            continue;
        marcar(pd);
        if (velho)
            marcar(*velho);
    }
    for (size_t j = 0; j < c.pedacos.size(); ++j)
        if (!visto[j] && c.pedacos[j].parte != ParteAnimada)
            marcar(c.pedacos[j]);
    regioes->ativo = true;

    c.pedacos = std::move(novo.pedacos);
    c.porNivel = std::move(novo.porNivel);
    c.coberturas = std::move(novo.coberturas);
    c.opacos = std::move(novo.opacos);
    c.porNivel.resize(niveis);
    c.fixas.resize(niveis / 2);
}

QRectF TelaMapa::areaDoNivelFixo(size_t i, const QRectF& agora)
{
    std::vector<QRectF>& areas = m_camadas.areasFixas;
    if (areas.size() <= i)
        areas.resize(i + 1);
    QRectF& guardada = areas[i];
    if (agora.isEmpty()) {
        guardada = QRectF();
    } else if (guardada.isEmpty()) {
        guardada = agora;
    } else if (!guardada.contains(agora)) {
        // Cresceu: a camada é refeita uma vez, com folga para os próximos.
        const double folga = FOLGA_AREA_FIXA / std::max(m_escala, 1e-9);
        guardada = guardada.united(agora.adjusted(-folga, -folga, folga, folga)).intersected(retanguloVisivel());
    }
    return guardada;
}

void TelaMapa::desenharRotuloPronto(QPainter& p, int codigo, const QRectF& caixa, quint64 textos,
                                    const CompositorCamadas::Desenho& fundo,
                                    const CompositorCamadas::Desenho& escrita)
{
    // Os fundos têm o seu teto, como os cartões e rótulos prontos.
    if (m_bytesFundosRotulo > MEMORIA_ITENS_PRONTOS) {
        m_fundosRotulo.clear();
        m_bytesFundosRotulo = 0;
    }
    auto tudo = [&](QPainter& q) {
        fundo(q);
        escrita(q);
    };
    quint64 chaveFundo = 0;
    if (!CompositorCamadas::chaveDoPronto(p, 0, caixa, &chaveFundo)) {
        // Grande demais para guardar (muito perto): direto.
        tudo(p);
        return;
    }
    Pronto& rotulo = m_rotulosProntos[codigo];
    const quint64 conteudo = qHashMulti(chaveFundo, textos);
    quint64 chaveRotulo = 0;
    if (!rotulo.imagem.isNull() && CompositorCamadas::chaveDoPronto(p, conteudo, caixa, &chaveRotulo)
        && rotulo.chave == chaveRotulo) {
        // Já pronto assim: só o lugar segue a transformação de agora.
        CompositorCamadas::desenharPronto(p, rotulo, conteudo, caixa, tudo, &m_bytesItens);
        return;
    }
    Pronto& base = m_fundosRotulo[codigo];
    // Numa caixa nova (outra vista, outra largura) o rótulo sai inteiro de
    // uma vez, e a caixa fica anotada (a chave do fundo, ainda sem imagem);
    // só quando os textos mudam na mesma caixa o fundo fica pronto à parte.
    if (base.chave != chaveFundo) {
        m_bytesFundosRotulo -= base.imagem.sizeInBytes();
        base = Pronto();
        base.chave = chaveFundo;
        CompositorCamadas::desenharPronto(p, rotulo, conteudo, caixa, tudo, &m_bytesItens);
        return;
    }
    if (CompositorCamadas::prepararPronto(p, base, 0, caixa, fundo, &m_bytesFundosRotulo)
        && CompositorCamadas::prepararProntoSobre(p, rotulo, base, conteudo, caixa, escrita, &m_bytesItens)) {
        CompositorCamadas::pintarPronto(p, rotulo);
        return;
    }
    tudo(p);
}

}
