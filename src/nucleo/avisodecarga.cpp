/*
 * Shows the loading state of a widget as a label laid over it. The public calls carregando,
 * pronto, vazio and falhou all end in mudar, which sets text, colour, place and visibility
 * together from m_fase. Theme changes repeat only the colour step, and target resizes, caught by
 * the event filter, repeat only the placement.
 */
#include "nucleo/avisodecarga.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>

#include "nucleo/temaatual.h"

namespace zarn {

namespace {

// Folga entre o texto e as bordas da área, para textos longos quebrarem.
constexpr int MARGEM = 12;

// A scroll area draws its content in the viewport, so the label has to be a child of that to lie
// over it.
QWidget* superficieDe(QWidget* alvo)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(alvo))
        return area->viewport();
    return alvo;
}

}

AvisoDeCarga::AvisoDeCarga(QWidget* alvo, const Tema& tema)
    : QLabel(superficieDe(alvo)), m_alvo(superficieDe(alvo)), m_tema(tema)
{
    setObjectName(QStringLiteral("avisoDeCarga"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setMargin(MARGEM);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    m_alvo->installEventFilter(this);
    TemaAtual::acompanhar(this, &m_tema);
}

AvisoDeCarga* AvisoDeCarga::esperando(QWidget* alvo)
{
    auto* aviso = new AvisoDeCarga(alvo, TemaAtual::tema());
    aviso->carregando();
    return aviso;
}

QString AvisoDeCarga::textoCarregando()
{
    return QCoreApplication::translate("AvisoDeCarga", "Carregando…");
}

QString AvisoDeCarga::textoDaFalha(const QString& oQue, const QString& mensagem)
{
    return QCoreApplication::translate("AvisoDeCarga", "Não foi possível %1: %2").arg(oQue, mensagem);
}

std::function<void(const QString&)> AvisoDeCarga::aoFalhar(const QString& oQue,
                                                           std::function<void(const QString&)> erro)
{
    return [aviso = QPointer<AvisoDeCarga>(this), oQue, erro = std::move(erro)](const QString& mensagem) {
        if (aviso)
            aviso->falhouSeEsperando(textoDaFalha(oQue, mensagem));
        if (erro)
            erro(mensagem);
    };
}

void AvisoDeCarga::carregando()
{
    mudar(Fase::Carregando, textoCarregando());
}

void AvisoDeCarga::pronto()
{
    mudar(Fase::Pronto, QString());
}

void AvisoDeCarga::vazio(const QString& texto)
{
    mudar(Fase::Vazio, texto);
}

void AvisoDeCarga::falhou(const QString& texto)
{
    mudar(Fase::Falhou, texto);
}

void AvisoDeCarga::falhouSeEsperando(const QString& texto)
{
    if (esperando())
        falhou(texto);
}

// The order matters: pintarCor reads m_fase, so it is set first, and faseMudou goes last, when the
// label already shows the new state. Going from Vazio to Vazio with another text updates the label
// without a signal.
void AvisoDeCarga::mudar(Fase fase, const QString& texto)
{
    const bool mudou = fase != m_fase;
    m_fase = fase;
    setText(texto);
    pintarCor();
    posicionar();
    setVisible(fase != Fase::Pronto);
    // Siblings created after the label would otherwise be stacked above it.
    if (fase != Fase::Pronto)
        raise();
    if (mudou)
        emit faseMudou(fase);
}

void AvisoDeCarga::definirArea(std::function<QRect()> area)
{
    m_area = std::move(area);
    posicionar();
}

void AvisoDeCarga::definirTema(const Tema& tema)
{
    m_tema = tema;
    pintarCor();
}

void AvisoDeCarga::aplicarTema(QWidget* raiz, const Tema& tema)
{
    for (AvisoDeCarga* a : raiz->findChildren<AvisoDeCarga*>())
        a->definirTema(tema);
}

void AvisoDeCarga::pintarCor()
{
    // A cor da fase de agora, refeita do tema novo a cada troca.
    TemaAtual::estilizar(this, m_tema, [this](const Tema& t) {
        const QColor cor = m_fase == Fase::Falhou ? t.erro : m_fase == Fase::Vazio ? t.textoSuave : t.neutro;
        return QStringLiteral("color: %1; background: transparent;").arg(cor.name());
    });
}

void AvisoDeCarga::posicionar()
{
    if (!m_alvo)
        return;
    const QRect area = m_area ? m_area() : m_alvo->rect();
    // An area function may give an empty rectangle, for example before a layout has run; the whole
    // target is used then.
    setGeometry(area.isValid() ? area : m_alvo->rect());
}

bool AvisoDeCarga::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == m_alvo && (evento->type() == QEvent::Resize || evento->type() == QEvent::Show))
        posicionar();
    // The event is only observed: the target still receives its own Resize and Show.
    return QLabel::eventFilter(objeto, evento);
}

}
