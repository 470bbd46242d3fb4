/*
 * Factories that fill a CampoForm for each kind of form field. Each one starts from base, directly
 * or through another factory, and sets only the members its kind needs. The result is a plain
 * value that the caller can still adjust before giving it to a form.
 */
#include "cadastros/campoform.h"

namespace zarn {

namespace {

// Whatever is not set here keeps the struct's defaults: optional, no length limit, range 0 to
// 65535, Null value.
CampoForm base(const QString& chave, const QString& rotulo, TipoCampo tipo)
{
    CampoForm c;
    c.chave = chave;
    c.rotulo = rotulo;
    c.tipo = tipo;
    return c;
}

}

CampoForm CampoForm::texto(const QString& chave, const QString& rotulo, bool obrigatorio, int tamanhoMaximo)
{
    CampoForm c = base(chave, rotulo, TipoCampo::Texto);
    c.obrigatorio = obrigatorio;
    c.tamanhoMaximo = tamanhoMaximo;
    return c;
}

CampoForm CampoForm::longo(const QString& chave, const QString& rotulo, int tamanhoMaximo)
{
    CampoForm c = base(chave, rotulo, TipoCampo::Longo);
    c.tamanhoMaximo = tamanhoMaximo;
    return c;
}

CampoForm CampoForm::inteiro(const QString& chave, const QString& rotulo, bool obrigatorio, int minimo,
                             int maximo)
{
    CampoForm c = base(chave, rotulo, TipoCampo::Inteiro);
    c.obrigatorio = obrigatorio;
    c.minimo = minimo;
    c.maximo = maximo;
    return c;
}

CampoForm CampoForm::escolha(const QString& chave, const QString& rotulo, const Opcoes& opcoes, bool obrigatorio)
{
    CampoForm c = base(chave, rotulo, TipoCampo::Escolha);
    c.opcoes = opcoes;
    c.obrigatorio = obrigatorio;
    return c;
}

CampoForm CampoForm::booleano(const QString& chave, const QString& rotulo)
{
    return base(chave, rotulo, TipoCampo::Booleano);
}

CampoForm CampoForm::cor(const QString& chave, const QString& rotulo)
{
    return base(chave, rotulo, TipoCampo::Cor);
}

// The background text travels in ajuda, which for a Senha is shown inside the line and not below
// it.
CampoForm CampoForm::senha(const QString& chave, const QString& rotulo, const QString& textoDeFundo)
{
    CampoForm c = base(chave, rotulo, TipoCampo::Senha);
    c.ajuda = textoDeFundo;
    return c;
}

// Builds on inteiro and adds anulavel, which reserves minimo - 1 for "no value": with a minimum of
// 24, 23 means not informed.
CampoForm CampoForm::inteiroOpcional(const QString& chave, const QString& rotulo, int minimo, int maximo)
{
    CampoForm c = inteiro(chave, rotulo, false, minimo, maximo);
    c.anulavel = true;
    return c;
}

CampoForm CampoForm::escala(const QString& chave, const QString& rotulo)
{
    CampoForm c = base(chave, rotulo, TipoCampo::Escala);
    c.minimo = 0;
    c.maximo = 100;
    return c;
}

// Text and value are the same colour, so the chosen sample returns the colour string itself.
CampoForm CampoForm::paleta(const QString& chave, const QString& rotulo, const QList<QString>& cores)
{
    CampoForm c = base(chave, rotulo, TipoCampo::Paleta);
    for (const QString& cor : cores)
        c.opcoes.append({cor, cor});
    return c;
}

}
