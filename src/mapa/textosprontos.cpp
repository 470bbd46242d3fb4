#include "mapa/textosprontos.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

namespace zarn {

namespace {

// Um mapa grande tem uns três textos por nó e dois por rótulo de enlace.
constexpr size_t TETO_TEXTOS = 40000;
// Fontes diferentes em uso: as do cartão, do rótulo, da rede e dos objetos.
constexpr size_t TETO_FONTES = 32;
// A largura de linha do drawText sem quebra: nenhuma quebra acontece.
constexpr double SEM_QUEBRA = 0x01000000;

}

TextosProntos::TextosProntos() = default;
TextosProntos::~TextosProntos() = default;

size_t TextosProntos::Espalhar::operator()(const Chave& c) const
{
    return qHashMulti(0, c.fonte, static_cast<int>(c.direcao), c.texto);
}

void TextosProntos::limpar()
{
    m_textos.clear();
    m_fontes.clear();
}

bool TextosProntos::simples(const QPainter& p, int alinhamento, const QString& texto)
{
    // À direita o drawText desconta ainda os espaços do começo.
    if (p.layoutDirection() == Qt::RightToLeft || (alinhamento & (Qt::AlignRight | Qt::AlignJustify)))
        return false;
    const QFont& f = p.font();
    if (f.underline() || f.strikeOut() || f.overline())
        return false;
    // O drawText troca ou quebra nestes; o \x9c separa variantes de largura.
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n' || u == u'\t' || u == 0x9c || u == QChar::LineSeparator
            || u == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

int TextosProntos::idDaFonte(const QFont& fonte, int dpi)
{
    for (size_t i = 0; i < m_fontes.size(); ++i) {
        const Fonte& f = m_fontes[i];
        if (f.dpi == dpi && f.fonte == fonte && f.fonte.resolveMask() == fonte.resolveMask())
            return static_cast<int>(i);
    }
    if (m_fontes.size() >= TETO_FONTES)
        limpar();
    m_fontes.push_back({fonte, dpi});
    return static_cast<int>(m_fontes.size()) - 1;
}

const TextosProntos::Texto& TextosProntos::modelado(const QFont& fonte, int dpi, Qt::LayoutDirection direcao,
                                                    const QString& texto)
{
    Chave chave{idDaFonte(fonte, dpi), direcao, texto};
    // Uma busca só: depois da consulta de estado quase todo texto de tráfego é novo.
    auto [it, novo] = m_textos.try_emplace(chave);
    if (!novo)
        return it->second;
    if (m_textos.size() > TETO_TEXTOS) {
        m_textos.clear();
        chave.fonte = idDaFonte(fonte, dpi);
        it = m_textos.try_emplace(std::move(chave)).first;
    }
    // Como o drawText monta a linha: sem quebra, alinhada à esquerda (o
    // alinhamento vem na hora de pôr), guardada depois do fim.
    Texto& t = it->second;
    t.layout = std::make_unique<QTextLayout>(texto, fonte);
    QTextOption opcao;
    // Na direção do pintor: a automática segue o próprio texto.
    opcao.setTextDirection(direcao);
    opcao.setAlignment(Qt::AlignLeft);
    t.layout->setTextOption(opcao);
    t.layout->setCacheEnabled(true);
    t.layout->beginLayout();
    QTextLine linha = t.layout->createLine();
    linha.setLineWidth(SEM_QUEBRA);
    linha.setPosition(QPointF(0, 0));
    t.layout->endLayout();
    t.largura = linha.naturalTextWidth();
    t.avanco = linha.horizontalAdvance();
    t.altura = linha.ascent() + linha.descent();
    return t;
}

void TextosProntos::desenhar(QPainter& p, const QRectF& r, int alinhamento, const QString& texto)
{
    if (texto.isEmpty() || p.pen().style() == Qt::NoPen)
        return;
    if (!simples(p, alinhamento, texto) || !p.device()) {
        p.drawText(r, alinhamento, texto);
        return;
    }
    const Texto& t = modelado(p.font(), p.device()->logicalDpiY(), p.layoutDirection(), texto);
    double yoff = 0;
    if (alinhamento & Qt::AlignBottom)
        yoff = r.height() - t.altura;
    else if (alinhamento & Qt::AlignVCenter)
        yoff = (r.height() - t.altura) / 2;
    double xCaixa = 0;
    if (alinhamento & Qt::AlignHCenter)
        xCaixa = (r.width() - t.largura) / 2;
    // O que passa do retângulo é cortado nele, como no drawText.
    const bool cortar = !r.contains(QRectF(r.x() + xCaixa, r.y() + yoff, t.largura, t.altura));
    if (cortar) {
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
    }
    double xoff = 0;
    if (alinhamento & Qt::AlignHCenter)
        xoff = (r.width() - t.avanco) / 2;
    t.layout->lineAt(0).draw(&p, QPointF(r.x() + xoff, r.y() + yoff));
    if (cortar)
        p.restore();
}

}
